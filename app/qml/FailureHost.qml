import QtQuick
import Varcel.Core
import Varcel.Panel

// Shows the failures that app-wide services report whatever page is shown, in the one shape
// holders use (`failed(errorType, errorMessage)`): an error toast with the headline, and the
// message below it when there is one. Placed once, in the root view.
Item {
    id: host
    objectName: "failureHost"

    function showToast(errorType, errorMessage) {
        Toasts.showError(errorMessage.length > 0 ? errorType + "\n" + errorMessage : errorType)
    }

    Connections {
        target: EmergencyRoute
        function onFailed(errorType, errorMessage) { host.showToast(errorType, errorMessage) }
    }
}
