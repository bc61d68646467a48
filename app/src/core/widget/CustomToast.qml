import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// One toast: filled in its kind's colour with its kind's icon; the close button shows while
// the pointer is over it. Kinds: 0 information, 1 error, 2 success.
Pane {
    id: toast
    property string message
    property int type: 0
    property int duration: 3000
    signal closeRequested()

    readonly property color fill: type === 1 ? "#C62828" : type === 2 ? "#2E7D32" : "#1565C0"
    readonly property string icon: type === 1 ? "!" : type === 2 ? "\u2713" : "i"

    width: Math.min(360, implicitWidth)
    padding: 12
    Material.elevation: 4
    background: Rectangle { radius: 8; color: toast.fill }

    HoverHandler { id: hover }

    Row {
        spacing: 10
        Rectangle {
            width: 22; height: 22; radius: 11
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"; border.color: "white"; border.width: 1.5
            Label { anchors.centerIn: parent; text: toast.icon; color: "white"; font.bold: true }
        }
        Label {
            objectName: "toastTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 270)
            text: toast.message
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
        }
        ToolButton {
            objectName: "toastClose"
            visible: hover.hovered
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2715"
            Material.foreground: "white"
            onClicked: toast.closeRequested()
        }
    }
}
