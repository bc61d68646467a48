import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The e-mail code row: the code field and the button that asks for a code, then counts down
// 60 s before it may be pressed again. It does not talk to the panel: `sendAction` (a
// function answering true when the request went out) is the form's. The countdown's timer
// belongs to the row and goes with it, so a new visit starts at "Sent".
RowLayout {
    id: row
    objectName: "emailVerification"
    property var sendAction: null
    // One tick of the countdown; tests make it short.
    property int tickInterval: 1000
    readonly property alias code: codeField.text

    property bool sent: false
    property int countdown: 60
    property bool sendEnabled: true
    property bool resend: false
    // Every change of the code field's text.
    signal codeEdited(string code)
    spacing: 3

    function sendCode() {
        if (!row.visible || !row.sendEnabled)
            return
        let accepted = false
        try {
            accepted = typeof row.sendAction === "function" && row.sendAction() === true
        } catch (error) {
            console.log("Error occurred while sending verification code.")
            Toasts.showError(qsTrId("verificationWidget.verificationCodeSendErrorPlaceholder"))
            return
        }
        if (!accepted)
            return
        row.sent = true
        row.countdown = 60
        row.resend = false
        countdownTimer.restart()
        row.sendEnabled = false
    }

    CustomTextFormField {
        id: codeField
        objectName: "verificationCodeField"
        Layout.fillWidth: true
        label: qsTrId("verificationWidget.verificationCode")
        maximumLength: 32
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextChanged: row.codeEdited(text)
    }

    PrimaryButton {
        objectName: "sendCodeButton"
        Layout.preferredWidth: 120
        Layout.preferredHeight: 40
        topInset: 0
        bottomInset: 0
        enabled: row.sendEnabled
        text: !row.sent ? qsTrId("verificationWidget.verificationCodeSent")
                        : row.resend ? qsTrId("verificationWidget.verificationCodeResend")
                                     : row.countdown + " " + qsTrId("verificationWidget.verificationCodeSentToTime")
        font.pixelSize: row.resend ? 11 : 14
        // A task of its own, after the press.
        onClicked: Qt.callLater(row.sendCode)
    }

    Timer {
        id: countdownTimer
        objectName: "countdownTimer"
        interval: row.tickInterval
        repeat: true
        onTriggered: {
            if (row.countdown > 0) {
                row.countdown -= 1
            } else {
                stop()
                row.sendEnabled = true
                row.resend = true
            }
        }
    }
}
