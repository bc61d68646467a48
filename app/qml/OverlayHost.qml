import QtQuick
import QtQuick.Controls
import Varcel.Core

// The window's overlay host: makes the views pages ask for through Overlays, in this context
// (which lives as long as the window's content), so that a view may outlive the page that
// asked for it. A popup is opened at once, in the application's theme, and goes once it has
// closed; any other view ends itself. Placed once, in the root view.
Item {
    id: host
    objectName: "overlayHost"
    anchors.fill: parent

    function open(view, properties) {
        const component = Qt.createComponent(view)
        if (component.status !== Component.Ready) {
            console.warn("overlay view not loaded:", component.errorString())
            return
        }
        const made = component.createObject(host, properties)
        if (made === null) {
            console.warn("overlay view not made:", view)
            return
        }
        // A popup: opened here, gone once closed.
        if (typeof made.open === "function" && made.closed !== undefined) {
            // Over the pages but inside the root view, so it takes the application's colours.
            made.parent = host
            made.closed.connect(() => made.destroy())
            made.open()
        }
    }

    Connections {
        target: Overlays
        function onOpenRequested(view, properties) { host.open(view, properties) }
    }
}
