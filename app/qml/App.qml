import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel

// The root view. The window has no system title bar: a press and move on the background
// drags the window; Cmd/Ctrl+W hides it.
Pane {
    id: root
    padding: 0
    Material.theme: Material.System

    Shortcut {
        sequence: "Ctrl+W"
        autoRepeat: true
        onActivated: WindowController.close()
    }

    DragHandler {
        target: null
        onActiveChanged: if (active) WindowController.startDragging()
    }

    // Keeps the connection following the core and reconnects when the options change.
    ConnectionWrapper {
        anchors.fill: parent
        StartPage {
            anchors.fill: parent
        }
    }

    // The profiles update worker runs while the window's content lives.
    Lease { holder: "foregroundProfilesUpdate" }

    // Toasts of every screen stack over the window's bottom-left corner.
    ToastHost {}
}
