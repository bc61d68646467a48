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

    // The band crosses the corner at 45 degrees far enough from it that its part inside the
    // box holds the whole text; the text sits in the middle of that part.
    Rectangle {
        width: 60
        height: 14
        color: "#E53935"
        rotation: 45
        x: 23 - width / 2
        y: 17 - height / 2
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
