import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The support chat button: once shown it writes the local support page from the cached
// account and plan; each press opens a further chat window with it (nothing without a page
// or a web view). The windows outlive the button.
Item {
    id: button
    objectName: "customerServicePage"
    implicitWidth: 56
    implicitHeight: 56

    Lease { id: lease; holder: PanelHolders.CustomerService }
    readonly property CustomerServiceNotifier service: lease.object as CustomerServiceNotifier

    // Set up after the first frame in which the button is shown.
    Component.onCompleted: Qt.callLater(() => { if (button.service) button.service.prepare() })

    // Creates and shows a chat window with the page; the web engine loads with the first one.
    function launchCustomerService(address) {
        const component = Qt.createComponent("SupportWindow.qml")
        if (component.status !== Component.Ready) {
            console.warn("the support window cannot be made: " + component.errorString())
            return null
        }
        // Owned by the main window, which lives as long as the application: not by this button.
        // Placed beside the main window, within the screen.
        const place = button.service.chatWindowGeometry(button.Window.window)
        const window = component.createObject(button.Window.window, {
            storagePath: button.service.storagePath,
            agentName: button.service.userAgent(""),
            x: place.x,
            y: place.y,
            width: place.width,
            height: place.height
        })
        window.load(address)
        return window
    }

    PrimaryButton {
        objectName: "customerServiceButton"
        round: true
        anchors.centerIn: parent
        width: 56
        height: 56
        topInset: 0
        bottomInset: 0
        font.family: Icons.fontFamily
        font.pixelSize: 26
        text: Icons.chat
        onClicked: {
            if (button.service !== null && button.service.canOpen())
                button.launchCustomerService(button.service.pageUrl)
        }
    }
}
