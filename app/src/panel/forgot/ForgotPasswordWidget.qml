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
    property bool passwordShown: false

    function submit() {
        const emailValid = emailField.validate()
        const passwordValid = passwordField.validate()
        const confirmValid = confirmField.validate()
        if (!emailValid || !passwordValid || !confirmValid || notifier === null)
            return
        notifier.changePassword(emailField.text, passwordField.text, emailCode)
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
                Toasts.showError(form.notifier.errorMessage)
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

        CustomTextFormField {
            id: passwordField
            objectName: "passwordField"
            Layout.fillWidth: true
            label: qsTrId("login.passwordLabel")
            hint: qsTrId("forgot.v2bValidatorPasswordLength")
            maximumLength: 256
            rightPadding: 40
            echoMode: form.passwordShown ? TextInput.Normal : TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            textValidator: function(text) { return Validator.isValidPassword(text) ? "" : qsTrId("forgot.v2bValidatorPasswordLength") }
            ToolButton {
                objectName: "passwordVisibility"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                font.family: Icons.fontFamily
                font.pixelSize: IconSize.INPUT_BOX_ICON_SIZE
                text: form.passwordShown ? Icons.visibility : Icons.visibilityOff
                onClicked: form.passwordShown = !form.passwordShown
            }
        }

        CustomTextFormField {
            id: confirmField
            objectName: "confirmField"
            Layout.fillWidth: true
            label: qsTrId("register.reenterPasswordLabel")
            hint: qsTrId("register.reenterPasswordPlaceholder")
            maximumLength: 256
            rightPadding: 40
            echoMode: form.passwordShown ? TextInput.Normal : TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            textValidator: function(text) {
                if (!Validator.isValidPassword(text))
                    return qsTrId("forgot.v2bValidatorPasswordLength")
                return Validator.isValidConfirmPassword(text, passwordField.text) ? "" : qsTrId("register.passwordMismatch")
            }
            ToolButton {
                objectName: "confirmVisibility"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                font.family: Icons.fontFamily
                font.pixelSize: IconSize.INPUT_BOX_ICON_SIZE
                text: form.passwordShown ? Icons.visibility : Icons.visibilityOff
                onClicked: form.passwordShown = !form.passwordShown
            }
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
