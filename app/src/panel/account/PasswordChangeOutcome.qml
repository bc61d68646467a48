import QtQuick
import Varcel.Core
import Varcel.Panel

// Follows one password change to its end and tells its outcome, whether or not the page that
// started it is still shown: made by the window's overlay host, it keeps the change's holder
// until the panel has answered, then goes. A refusal is an error toast with the panel's
// message; a success the "Prompt" dialog, opened by the host, which stays until dismissed.
Item {
    id: outcome

    Lease { id: lease; holder: PanelHolders.UpdatePassword }
    readonly property UpdatePasswordNotifier holder: lease.object as UpdatePasswordNotifier
    // Told once: the follower goes at the end of this turn.
    property bool told: false

    function tell(show) {
        if (told)
            return
        told = true
        show()
        outcome.destroy()
    }

    Connections {
        target: outcome.holder
        function onFailed(errorType, errorMessage) {
            outcome.tell(() => Failures.report("passwordChange", errorType, errorMessage))
        }
        function onChanged() {
            if (outcome.holder.done)
                outcome.tell(() => Overlays.open(Qt.resolvedUrl("PasswordChangedDialog.qml")))
        }
    }
}
