import QtQuick
import Varcel.Core
import Varcel.Panel

// What an order action ended in, told the same way on every purchase screen: the payment
// address opens in the browser, a payment or a cancellation is confirmed in a toast, and a
// failure goes to the window's failure host. `target` is the action's holder; `context` the
// view over which a dialog says that no browser could open the address.
QtObject {
    id: outcome
    property OrderActionNotifier target: null
    property Item context: null

    readonly property Connections connection: Connections {
        target: outcome.target
        function onPublished() {
            const holder = outcome.target
            switch (holder.kind) {
            case OrderActionNotifier.Payment:
                holder.openPaymentPage(outcome.context)
                break
            case OrderActionNotifier.Success:
                Toasts.showSuccess(qsTrId("v2b.paymentSuccesses"))
                break
            case OrderActionNotifier.Cancelled:
                Toasts.showSuccess(qsTrId("v2b.cancelSuccesses"))
                break
            case OrderActionNotifier.Error:
                Failures.report("purchase", holder.errorType, holder.errorMessage)
                break
            }
        }
    }
}
