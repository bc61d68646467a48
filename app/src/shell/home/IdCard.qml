import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The account card at the top of the navigation rail: the account's e-mail with a copy
// button and the plan's name. While it exists it asks the panel for the subscription again
// every `pollInterval` ms; the timer goes with the card.
Pane {
    id: card
    objectName: "idCard"

    // How often the subscription is fetched again.
    property int pollInterval: 10000

    Lease { id: account; holder: PanelHolders.AccountInfo }
    Lease { id: polling; holder: PanelHolders.PollingSubscribe }
    readonly property AccountInfoNotifier accountHolder: account.object as AccountInfoNotifier
    readonly property PollingSubscribeNotifier subscribeHolder: polling.object as PollingSubscribeNotifier

    readonly property string email: accountHolder !== null && accountHolder.state.hasData ? accountHolder.email : ""
    readonly property string planName: {
        Localization.locale
        if (subscribeHolder === null || !subscribeHolder.state.hasData)
            return "0/0G"
        return subscribeHolder.display.packageName || ""
    }

    function copyEmail() {
        clipboard.text = card.email
        clipboard.selectAll()
        clipboard.copy()
        Toasts.showInfo(qsTrId("index.clipboardSuccess"))
    }

    Timer {
        objectName: "pollTimer"
        interval: card.pollInterval
        repeat: true
        running: true
        onTriggered: if (card.subscribeHolder !== null) card.subscribeHolder.refresh()
    }

    // Puts text on the clipboard.
    TextEdit { id: clipboard; visible: false; textFormat: TextEdit.PlainText }

    implicitWidth: 256
    padding: 12
    background: Rectangle { radius: 12; color: "#1E88E5" }

    contentItem: Row {
        spacing: 10

        Rectangle {
            id: avatar
            width: 40; height: 40; radius: 20
            anchors.verticalCenter: parent.verticalCenter
            color: "#BBDEFB"
            Label {
                anchors.centerIn: parent
                font.family: Icons.fontFamily
                font.pixelSize: 24
                text: "\ue7fd"  // person
                color: "#1565C0"
            }
        }

        Column {
            width: parent.width - avatar.width - copyButton.width - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Label {
                objectName: "accountEmail"
                width: parent.width
                text: card.email
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.pixelSize: 12
            }
            Row {
                width: parent.width
                spacing: 4
                Label {
                    id: planIcon
                    font.family: Icons.fontFamily
                    font.pixelSize: 14
                    text: "\ue8f7"  // card membership
                    color: "white"
                }
                Label {
                    objectName: "accountPlanName"
                    width: parent.width - planIcon.width - parent.spacing
                    text: card.planName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    font.pixelSize: 12
                }
            }
        }

        ToolButton {
            id: copyButton
            objectName: "copyEmailButton"
            anchors.verticalCenter: parent.verticalCenter
            font.family: Icons.fontFamily
            font.pixelSize: 18
            text: "\ue14d"  // content copy
            Material.foreground: "white"
            Accessible.name: qsTrId("general.addToClipboard")
            onClicked: card.copyEmail()
        }
    }
}
