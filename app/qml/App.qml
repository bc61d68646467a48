import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Engine
import Varcel.Shell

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
        onActivated: WindowNotifier.close()
    }

    // Moves the window where no control is; a drag that starts on a control stays the
    // control's (the handler sees every press beneath it, so it may not take one over).
    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromHandlersOfDifferentType | PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: if (active) WindowNotifier.startDragging()
    }

    // The pages over the whole window; the update alert around each page and the window
    // wrapper join with their own features.
    Item {
        anchors.fill: parent
        RouterNavigator {
            objectName: "rootNavigator"
            anchors.fill: parent
            navigator: "root"
        }
    }

    // A click outside the focused control ends text entry.
    TapToUnfocus {
        objectName: "unfocused"
    }

    // The profiles update worker runs while the window's content lives.
    Lease { holder: EngineHolders.ForegroundProfilesUpdate }

    // A deep link, the launching one or one a later start handed over, goes to the profile
    // adder whatever page is shown: it imports the subscription the link carries.
    Lease {
        id: addLease
        holder: EngineHolders.AddProfile
        onObjectChanged: root.importDeepLinks()
    }
    function importDeepLinks() {
        const adder = addLease.object as AddProfile
        if (adder === null)
            return
        for (const link of DeepLinkNotifier.takeLinks())
            adder.addWhenIdle(link)
    }
    Connections {
        target: DeepLinkNotifier
        function onLinkArrived() { root.importDeepLinks() }
    }

    // The one new-version dialog, above every page; the update alert offers a newer version
    // once the window's content is shown and again after each change of language.
    NewVersionDialog {}
    Component.onCompleted: {
        importDeepLinks()
        AppUpdateNotifier.startAlerts()
    }

    // Failures of app-wide services, shown whatever the page.
    FailureHost {}

    // Views that may outlive the page that asked for them.
    OverlayHost {}

    // Toasts of every screen stack over the window's bottom-left corner.
    ToastHost {}
}
