import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel

// The connect button: its label follows the connection status; a tap connects or
// disconnects, after the experimental-feature notice when one is on and the notice is not
// switched off. Failures show in the alert dialog.
ColumnLayout {
    id: section
    objectName: "connectionSection"
    spacing: 8

    Lease { id: noticePref; holder: "disable_experimental_feature_notice" }

    function tap() {
        const disconnected = !ConnectionNotifier.connected && !ConnectionNotifier.switching
        const noticeOff = noticePref.object !== null && noticePref.object.value === true
        if (disconnected && ConfigOptions.hasExperimentalFeatures() && !noticeOff) {
            notice.open()
            return
        }
        ConnectionNotifier.toggle()
    }

    Button {
        id: connectButton
        objectName: "connectButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 220
        Layout.preferredHeight: 56
        highlighted: ConnectionNotifier.connected
        enabled: !ConnectionNotifier.switching
        text: ConnectionNotifier.label
        font.pixelSize: 18
        onClicked: section.tap()
    }

    ExperimentalFeatureNoticeDialog {
        id: notice
        parent: Overlay.overlay
        onAnswered: function(answer) { if (answer === true) ConnectionNotifier.toggle() }
    }

    CustomAlertDialog {
        id: alert
        objectName: "connectionAlert"
        parent: Overlay.overlay
    }

    Connections {
        target: ConnectionNotifier
        function onFailureRaised(type, message) {
            alert.title = message.length > 0 ? type : ""
            alert.message = message.length > 0 ? message : type
            alert.open()
        }
    }
}
