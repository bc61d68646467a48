import QtQuick
import QtQuick.Controls

// A red band across the top-end corner of its parent (40 by 40), with a short white text.
Item {
    id: ribbon
    property string text

    width: 40
    height: 40
    anchors.top: parent.top
    anchors.right: parent.right
    clip: true

    Rectangle {
        width: 60
        height: 14
        color: "#E53935"
        rotation: 45
        x: ribbon.width - width / 2 - 10
        y: 6
        Label {
            objectName: "ribbonText"
            anchors.centerIn: parent
            text: ribbon.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 8
        }
    }
}
