import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Engine
import Varcel.Panel

// The home screen: the mode, the connect button, the outbound in use, the live traffic and
// the plan, in one centred column that can always be scrolled. While it is shown it holds
// the subscription sync and the plan-expiry check (both go with the page, so each visit
// fetches them anew); a failed sync sends the user to the sign-in screen, and an expired
// plan raises a prompt to buy one, never two at a time. It is also the context of in-app
// error notifications while shown, and shows the profile adder's failures.
Page {
    id: page
    objectName: "indexPage"
    background: null

    Lease { id: subscribeLease; holder: PanelHolders.Subscribe }
    Lease { id: expiryLease; holder: PanelHolders.PlanExpired }
    readonly property SubscribeNotifier subscribe: subscribeLease.object as SubscribeNotifier
    readonly property PlanExpiredNotifier planExpiry: expiryLease.object as PlanExpiredNotifier
    // When to ask for a plan: the check's own rule (a check every 5 s once expired, one
    // prompt at a time); the page only opens the prompt.
    readonly property PlanExpiryPrompt expiryPrompt: planExpiry === null ? null : planExpiry.prompt

    Component.onCompleted: InAppNotificationController.registerContext(page)
    Component.onDestruction: InAppNotificationController.unregisterContext(page)

    AddProfileFailures {}

    Connections {
        target: page.expiryPrompt
        function onPromptRequested() { expiredPrompt.open() }
    }
    Connections {
        target: page.subscribe
        function onChanged() {
            if (page.subscribe.state.hasError)
                Router.go(Routes.login)
        }
    }

    ScrollView {
        id: scroll
        objectName: "indexScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        // Never shorter than the view, and one pixel more, so that it always scrolls.
        contentHeight: Math.max(column.implicitHeight, availableHeight + 1)
        // Sized by the page alone; the content's size must not feed back into it.
        implicitWidth: 0
        implicitHeight: 0
        clip: true

        ColumnLayout {
            id: column
            width: scroll.availableWidth
            y: Math.max(0, (scroll.availableHeight - implicitHeight) / 2)
            spacing: 0

            ModeSelection { Layout.alignment: Qt.AlignHCenter }

            // The real button once there is an active profile; the static one before.
            AsyncStateView {
                objectName: "connectButtonSlot"
                Layout.alignment: Qt.AlignHCenter
                asyncState: ActiveProfile.state
                empty: !ActiveProfile.hasProfile
                loading: staticButton
                error: profileError
                emptyView: staticButton
                content: realButton
            }
            Item { implicitHeight: 5 }

            ProxiesSelected { Layout.alignment: Qt.AlignHCenter }
            FlowStats {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
            }
            Subscribe {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
            }
        }
    }

    // The support chat button floats over the lower right corner.
    CustomerServicePage {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 19
        width: 56
        height: 56
    }

    Component { id: realButton; ConnectionButton {} }
    Component {
        id: staticButton
        CustomConnectionButton {
            label: qsTrId("connection.tapToConnect")
            size: 250
        }
    }
    Component {
        id: profileError
        RowLayout {
            objectName: "profileError"
            spacing: 8
            Label {
                font.family: Icons.fontFamily
                font.pixelSize: 24
                color: "#F44336"
                text: Icons.errorOutline
            }
            Label {
                objectName: "profileErrorText"
                textFormat: Text.PlainText
                text: ActiveProfile.state.errorType
            }
        }
    }

    // Modal, and only its button closes it: it opens the plans.
    Dialog {
        id: expiredPrompt
        objectName: "planExpiredPrompt"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        implicitWidth: 360
        Material.theme: Material.Light
        title: qsTrId("v2b.prompt")
        onClosed: if (page.expiryPrompt !== null) page.expiryPrompt.closed()
        contentItem: RowLayout {
            spacing: 10
            Label {
                font.family: Icons.fontFamily
                font.pixelSize: 24
                color: Theme.primary
                text: Icons.info
            }
            Label {
                objectName: "planExpiredText"
                text: qsTrId("v2b.packageStatus")
            }
        }
        footer: Item {
            implicitWidth: orderButton.implicitWidth + 48
            implicitHeight: orderButton.implicitHeight + 24
            PrimaryButton {
                id: orderButton
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.top: parent.top
                objectName: "orderPlanButton"
                text: qsTrId("v2b.subscriptionAction")
                onClicked: {
                    expiredPrompt.close()
                    Router.go(Routes.subscriptionPage)
                }
            }
        }
    }
}
