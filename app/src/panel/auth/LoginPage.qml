import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The sign-in screen: the meeting animation fills the window; over its right-hand 45 % lies
// a frosted panel with the sign-in form and, at its bottom, the emergency line; the language
// chooser sits at the top right. Its dialogs show English OK and Cancel whatever the
// language.
Item {
    id: page
    objectName: "loginPage"

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    // The bootstrap holder: leasing it starts the remote bootstrap (each time the screen is
    // shown); each failure offers a retry.
    Lease { id: domainLease; holder: PanelHolders.Domain }
    property QtObject domainNotifier: domainLease.object
    Connections {
        target: page.domainNotifier
        ignoreUnknownSignals: true
        function onFailed() { page.showBootstrapRetry() }
    }

    // The bootstrap failed: ask whether to fetch it again (OK runs it again; Cancel leaves
    // the form as it is).
    function showBootstrapRetry() {
        if (retryDialog.opened)
            return
        retryDialog.answer = false
        retryDialog.open()
    }

    FrostedLayout {
        id: frosted
        anchors.fill: parent
        namePrefix: "login"
        animationSource: "qrc:/assets/images/lottie/vc_business-meeting.json"
        blurRadius: 50

        LoginWidget {
            id: form
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -emergencySlot.height / 2
        }

        // The emergency line across the panel's width at its bottom.
        EmergencyWidget {
            id: emergencySlot
            objectName: "emergencySlot"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    LocalePrefTile {
        objectName: "localeTile"
        width: 120
        height: 40
        anchors.top: parent.top
        anchors.topMargin: 15
        anchors.right: parent.right
        anchors.rightMargin: 10
    }

    ConfirmationDialog {
        id: retryDialog
        objectName: "bootstrapRetryDialog"
        parent: Overlay.overlay
        title: qsTrId("v2b.prompt")
        message: qsTrId("request.illegalRequest")
        okText: "OK"
        cancelText: "Cancel"
        onClosed: {
            if (answer && page.domainNotifier)
                page.domainNotifier.fetch()
        }
    }
}
