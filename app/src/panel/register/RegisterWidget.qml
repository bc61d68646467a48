import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// The sign-up form: the e-mail (typed whole, or a local part and one of the panel's allowed
// suffixes), the e-mail code when the panel demands one, the password twice, the invitation
// code unless the build presets one, and the terms. The fields are checked when "Sign up" is
// pressed. Once the panel accepts the account the form offers an immediate sign-in, which
// takes the auth holder's sign-in road (home once signed in). The
// guest configuration is read once, when it arrives; until then the plain e-mail field
// shows, and a failed fetch keeps it so.
Item {
    id: form
    objectName: "registerForm"
    implicitHeight: column.implicitHeight + 40

    Lease { id: registerLease; holder: PanelHolders.Register }
    readonly property RegisterNotifier notifier: registerLease.object as RegisterNotifier
    Lease { id: gustLease; holder: PanelHolders.GustConfig }
    readonly property GustConfigNotifier gust: gustLease.object as GustConfigNotifier
    Lease { id: authLease; holder: PanelHolders.Auth }
    readonly property AuthNotifier auth: authLease.object as AuthNotifier

    property var whitelist: []
    property bool emailVerify: false
    property bool configKept: false
    property string selectedSuffix: ""
    property string emailCode: ""
    property bool agreed: false
    readonly property string presetInviteCode: notifier !== null ? notifier.presetInviteCode : ""

    function keepConfig() {
        if (configKept || gust === null || gust.state.loading)
            return
        configKept = true
        whitelist = gust.whitelist
        emailVerify = gust.emailVerify
        if (whitelist.length > 0)
            selectedSuffix = whitelist[0]
    }
    onGustChanged: keepConfig()
    Connections {
        target: form.gust
        function onChanged() { form.keepConfig() }
    }

    function email() {
        return notifier === null ? "" : notifier.composeEmail(emailField.text, selectedSuffix, whitelist.length > 0)
    }

    function submit() {
        if (!passwordFields.validate() || notifier === null)
            return
        if (!agreed) {
            Toasts.showError(qsTrId("register.termsPrompt"))
            return
        }
        const address = email()
        if (!Validator.isValidEmail(address)) {
            Toasts.showError(qsTrId("login.invalidEmail"))
            return
        }
        notifier.signUp(address, passwordFields.password, emailVerify ? emailCode : "",
                        presetInviteCode !== "" ? presetInviteCode : inviteField.text)
    }

    // The code row's send action: whether the countdown may start.
    function sendCode() {
        const address = email()
        if (notifier !== null && Validator.isValidEmail(address)) {
            notifier.sendCode(address)
            return true
        }
        Toasts.showError(qsTrId("forgot.v2bValidatorEmailLength"))
        return false
    }

    Connections {
        target: form.notifier
        function onPublished() {
            switch (form.notifier.state) {
            case RegisterNotifier.Error:
                Failures.report("signUp", "", form.notifier.errorMessage)
                break
            case RegisterNotifier.Save:
                successDialog.answer = false
                successDialog.open()
                break
            }
        }
    }
    Connections {
        target: form.auth
        function onSignUpSignInFailed(errorType, errorMessage) { Failures.report("signUpSignIn", errorType, errorMessage) }
    }

    ConfirmationDialog {
        id: successDialog
        objectName: "registerSuccessDialog"
        parent: Overlay.overlay
        title: qsTrId("v2b.registerSuccesses")
        message: qsTrId("v2b.loginNow")
        icon: Icons.checkCircle
        onClosed: {
            if (answer && form.auth !== null)
                form.auth.signIn(form.email(), passwordFields.password)
        }
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(400, form.width - 40)
        spacing: 15

        RowLayout {
            id: emailRow
            Layout.fillWidth: true
            spacing: 4
            CustomTextFormField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                label: qsTrId("login.emailLabel")
                hint: qsTrId("login.invalidEmail")
                maximumLength: 1024
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            }
            Label {
                visible: form.whitelist.length > 0
                text: "@"
                font.pixelSize: 20
            }
            SuffixEmailDropdown {
                id: suffixPicker
                visible: form.whitelist.length > 0
                Layout.preferredWidth: (emailRow.width - 24) * 2 / 6
                suffixes: form.whitelist
                onSuffixChosen: (suffix) => form.selectedSuffix = suffix
            }
        }

        EmailVerificationWidget {
            id: codeRow
            visible: form.emailVerify
            Layout.fillWidth: true
            Layout.topMargin: -5
            sendAction: form.sendCode
            onCodeEdited: (code) => form.emailCode = code
        }

        NewPasswordFields {
            id: passwordFields
            Layout.fillWidth: true
        }

        CustomTextFormField {
            id: inviteField
            objectName: "inviteField"
            visible: form.presetInviteCode === ""
            Layout.fillWidth: true
            label: qsTrId("register.inviteCode")
            hint: qsTrId("register.inviteCodeOptional")
            maximumLength: 64
        }

        AgreementCheckboxWidget {
            Layout.fillWidth: true
            plainColor: Material.secondaryTextColor
            linkPixelSize: 14
            agreementChecked: form.agreed
            onAgreementChanged: (checked) => form.agreed = checked
        }

        PrimaryButton {
            objectName: "registerButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            topInset: 0
            bottomInset: 0
            text: qsTrId("login.registerButtonText")
            onClicked: form.submit()
        }
    }
}
