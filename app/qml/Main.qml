import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel

// The root view: the router's pages in the application theme. The window has no system title
// bar: a press and move on the background drags the window; Cmd/Ctrl+W hides it.
Pane {
    id: root
    padding: 0
    // Every theme mode (ThemePreferences.mode) shows the one light theme, whatever the
    // platform's appearance.
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    font.family: Theme.fontFamily.length > 0 ? Theme.fontFamily : Qt.application.font.family
    background: Rectangle {
        color: Theme.scaffoldBackground
    }

    Binding {
        target: DesignSize
        property: "viewSize"
        value: Qt.size(root.width, root.height)
    }

    Shortcut {
        sequence: "Ctrl+W"
        autoRepeat: true
        onActivated: WindowController.close()
    }

    DragHandler {
        target: null
        onActiveChanged: if (active) WindowController.startDragging()
    }

    // A click that no control takes ends text entry: the focus moves to this neutral item.
    Item {
        id: unfocused
        objectName: "unfocused"
    }
    TapHandler {
        objectName: "tapToUnfocus"
        onTapped: (eventPoint) => {
            const focused = root.Window.activeFocusItem
            if (!focused || focused === unfocused)
                return
            if (focused.contains(focused.mapFromItem(null, eventPoint.scenePosition)))
                return
            unfocused.forceActiveFocus()
        }
    }

    // The connection wrapper goes around the routed content here; the update alert around
    // each page, and the tray and window wrappers, join with their own features.
    RouterNavigator {
        objectName: "rootNavigator"
        anchors.fill: parent
        navigator: "root"
    }

    // The profiles update worker runs while the window's content lives.
    Lease { holder: "foregroundProfilesUpdate" }

    // Toasts of every screen stack over the window's bottom-left corner.
    ToastHost {}
}
