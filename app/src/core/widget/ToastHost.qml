import QtQuick
import Varcel.Core

// The window's toast overlay: toasts stack at the bottom-left corner, newest at the bottom.
Item {
    id: host
    property var overlay: Toasts
    anchors.fill: parent
    z: 1000

    Column {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8
        move: Transition { NumberAnimation { properties: "y"; duration: 150 } }

        Repeater {
            model: host.overlay
            delegate: CustomToast {
                message: model.message
                type: model.type
                duration: model.duration
                onCloseRequested: host.overlay.close(model.toastId)
            }
        }
    }
}
