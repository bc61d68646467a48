import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel.Core

// A flat notice card in the given colour: an icon, then the message in white, wrapping.
Item {
    id: card
    property string message
    property color color: "#ffb300"

    implicitWidth: row.implicitWidth + 10
    implicitHeight: row.implicitHeight + 8

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        radius: 2
        color: card.color

        RowLayout {
            id: row
            anchors.fill: parent
            spacing: 0
            Label {
                Layout.margins: 8
                font.family: Icons.fontFamily
                font.pixelSize: 20
                color: "white"
                text: Icons.tip
            }
            Label {
                objectName: "tipMessage"
                Layout.fillWidth: true
                Layout.margins: 8
                color: "white"
                text: card.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
    }
}
