import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core

// A filled button with an icon (a Material Icons glyph) before its label, corners of 8.
Button {
    id: button
    property string glyph
    property color fill: "#0583F2"

    implicitHeight: 40
    leftPadding: 14
    rightPadding: 16
    topInset: 0
    bottomInset: 0

    contentItem: Row {
        spacing: 6
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.glyph
            font.family: Icons.fontFamily
            font.pixelSize: 18
            color: "white"
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.Medium
            color: "white"
        }
    }
    background: Rectangle {
        radius: 8
        color: button.down ? Qt.darker(button.fill, 1.2) : button.hovered ? Qt.lighter(button.fill, 1.1) : button.fill
        opacity: button.enabled ? 1 : 0.5
    }
}
