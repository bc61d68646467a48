import QtQuick
import Varcel.Core

// The window's overlay host: makes the views that pages ask for through Overlays, and the
// dialogs that C++ waits on, so that a view may outlive the page that asked for it (see
// OverlayHostItem). Placed once, in the root view.
OverlayHostItem {
    id: host
    objectName: "overlayHost"
    anchors.fill: parent

    Connections {
        target: Overlays
        function onOpenRequested(view, properties) { host.open(view, properties) }
    }
}
