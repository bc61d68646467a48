import QtQuick
import QtQuick.Controls
import Varcel.Core
import Varcel.Engine

// Shows what the profile adder reports while the page holding this is shown: a failure
// with a text alone as an error toast, one with a title and a text in an error dialog.
Item {
    id: host
    objectName: "addProfileFailures"

    Lease { id: adderLease; holder: EngineHolders.AddProfile }
    readonly property AddProfile adder: adderLease.object as AddProfile

    Connections {
        target: host.adder
        function onFailed(errorType, errorMessage) {
            if (errorMessage.length === 0) {
                Toasts.showError(errorType)
                return
            }
            alert.title = errorType
            alert.message = errorMessage
            alert.open()
        }
    }

    CustomAlertDialog {
        id: alert
        objectName: "addProfileAlert"
        parent: Overlay.overlay
    }
}
