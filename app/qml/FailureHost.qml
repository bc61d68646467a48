import QtQuick
import QtQuick.Controls
import Varcel.Core
import Varcel.Panel

// The one place where the failures of holders reach the user, whatever page is shown: those
// views hand over (`Failures.report`, through FailureSource) and those of app-wide services it
// follows itself. How each source's (type, message) reads is decided here, in `textOf`.
// Placed once, in the root view.
Item {
    id: host
    objectName: "failureHost"

    // The toast's text for a failure of `source`, as that source's screen has it.
    function textOf(source, errorType, errorMessage) {
        switch (source) {
        // The headline, and the message below it when there is one.
        case "emergency":
            return errorMessage.length > 0 ? errorType + "\n" + errorMessage : errorType
        // The message, or the headline when there is no message.
        case "launchAtLogin":
            return errorMessage.length > 0 ? errorMessage : errorType
        // Its own sentence, whatever the panel answered.
        case "signUpSignIn":
            return "Login failed"
        // The headline alone.
        case "proxySelection":
        case "addProfile":
        case "openLink":
            return errorType
        // The message alone.
        case "signIn":
        case "signUp":
        case "reset":
        case "passwordChange":
        case "intro":
        case "invitations":
        case "purchase":
        default:
            return errorMessage
        }
    }

    function show(source, errorType, errorMessage) {
        // The profile adder tells a failure with a message in a dialog.
        if (source === "addProfile" && errorMessage.length > 0) {
            addProfileAlert.title = errorType
            addProfileAlert.message = errorMessage
            addProfileAlert.open()
            return
        }
        Toasts.showError(textOf(source, errorType, errorMessage))
    }

    Connections {
        target: Failures
        function onReported(source, errorType, errorMessage) { host.show(source, errorType, errorMessage) }
    }
    Connections {
        target: EmergencyRoute
        function onFailed(errorType, errorMessage) { host.show("emergency", errorType, errorMessage) }
    }
    Connections {
        target: UriUtils
        function onRefused() { host.show("openLink", qsTrId("request.illegalRequest"), "") }
    }

    CustomAlertDialog {
        id: addProfileAlert
        objectName: "addProfileAlert"
        parent: Overlay.overlay
    }
}
