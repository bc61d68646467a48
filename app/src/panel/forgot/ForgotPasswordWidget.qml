import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// The password-reset form: the account's e-mail, the e-mail code, the new password twice.
// The fields are checked when "Change Password" is pressed; once the panel accepts, the
// form offers the sign-in screen. Always in the light theme.
Item {
    id: form
    objectName: "forgotForm"
    implicitHeight: column.implicitHeight + 32

    Material.theme: Material.Light

    Lease { id: forgotLease; holder: PanelHolders.ForgotSendEmail }
    readonly property ForgotSendEmailNotifier notifier: forgotLease.object as ForgotSendEmailNotifier

    property string emailCode: ""

    function submit() {
        const emailValid = emailField.validate()
        const passwordsValid = passwordFields.validate()
        if (!emailValid || !passwordsValid || notifier === null)
            return
        notifier.changePassword(emailField.text, passwordFields.password, emailCode)
    }

    // The code row's send action: whether the countdown may start.
    function sendCode() {
        if (notifier !== null && Validator.isValidEmail(emailField.text)) {
            notifier.sendCode(emailField.text)
            return true
        }
        Toasts.showError(qsTrId("forgot.v2bValidatorEmailLength"))
        return false
    }

    Connections {
        target: form.notifier
        function onPublished() {
            switch (form.notifier.state) {
            case ForgotSendEmailNotifier.Error:
                Failures.report("reset", "", form.notifier.errorMessage)
                break
            case ForgotSendEmailNotifier.Send:
                Toasts.showInfo(qsTrId("forgot.sendSuccess"))
                break
            case ForgotSendEmailNotifier.Forgot:
                successDialog.answer = false
                successDialog.open()
                break
            }
        }
    }

    ConfirmationDialog {
        id: successDialog
        objectName: "forgotSuccessDialog"
        parent: Overlay.overlay
        title: qsTrId("v2b.updateSuccesses")
        message: qsTrId("v2b.loginNow")
        icon: Icons.checkCircle
        onClosed: if (answer) Router.pushPage(Routes.login)
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(400, form.width - 32)
        spacing: 15

        CustomTextFormField {
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            label: qsTrId("login.emailLabel")
            hint: qsTrId("login.emailPlaceholder")
            maximumLength: 1024
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            textValidator: function(text) { return Validator.isValidEmail(text) ? "" : qsTrId("login.invalidEmail") }
        }

        EmailVerificationWidget {
            Layout.fillWidth: true
            sendAction: form.sendCode
            onCodeEdited: (code) => form.emailCode = code
        }

        NewPasswordFields {
            id: passwordFields
            Layout.fillWidth: true
        }

        PrimaryButton {
            objectName: "changePasswordButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            topInset: 0
            bottomInset: 0
            text: qsTrId("forgot.changePassword")
            onClicked: form.submit()
        }
    }
}
