import QtQuick
import Varcel.Core

// The window's toast overlay: toasts stack at the bottom-left corner of the page area (past a
// navigation rail, whose entries they would cover), newest at the bottom, never wider than
// the room there.
Item {
    id: host
    property var overlay: Toasts
    anchors.fill: parent
    z: 1000

    Column {
        objectName: "toastColumn"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 16
        anchors.leftMargin: 16 + host.overlay.leftInset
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
