import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// The sign-in form: e-mail, password, remember-me and the "Log in" button, with the links to
// sign up and to reset the password. The fields are checked only when the button is
// pressed; nothing is sent while one is invalid. The press takes the sign-in road of the
// auth holder (home once signed in); whatever its outcome, the e-mail and password are
// remembered or forgotten as the box says. Remembered credentials fill the form when it opens.
Item {
    id: form
    objectName: "loginForm"
    implicitHeight: column.implicitHeight + 40

    Lease {
        id: authLease
        holder: PanelHolders.Auth
    }
    readonly property AuthNotifier auth: authLease.object as AuthNotifier

    property bool passwordShown: false
    property bool rememberedRead: false

    function submit() {
        const emailValid = emailField.validate()
        const passwordValid = passwordField.validate()
        if (!emailValid || !passwordValid || auth === null)
            return
        auth.submit(emailField.text, passwordField.text, rememberBox.checked)
    }

    // Reads the remembered credentials once, after the first frame.
    function readRemembered() {
        if (rememberedRead || auth === null)
            return
        rememberedRead = true
        Qt.callLater(function() { if (form.auth !== null) form.auth.loadRememberedCredentials() })
    }
    onAuthChanged: readRemembered()
    Component.onCompleted: {
        readRemembered()
        // Once the form is in the window.
        Qt.callLater(function() { emailField.forceActiveFocus() })
    }

    Connections {
        target: form.auth
        function onFailed(errorType, errorMessage) { Failures.report("signIn", errorType, errorMessage) }
        function onRememberedCredentials(email, password) {
            emailField.text = email
            passwordField.text = password
            rememberBox.checked = true
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 0

        Label {
            objectName: "welcomeTitle"
            Layout.fillWidth: true
            Layout.maximumWidth: 800
            text: qsTrId("login.welcomeBack")
            font.pixelSize: 25
            font.bold: true
            horizontalAlignment: Text.AlignLeft
        }
        Row {
            Layout.topMargin: 4
            spacing: 0
            Label {
                text: qsTrId("login.noAccountQuestion")
                color: Material.secondaryTextColor
            }
            Label {
                objectName: "registerLink"
                text: qsTrId("login.registerButtonText")
                color: Material.primary
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Router.go(Routes.register)
                }
            }
        }

        Label {
            Layout.topMargin: 20
            text: qsTrId("login.emailLabel")
            font.pixelSize: FontSize.SMALL_SIZE
            color: Material.secondaryTextColor
        }
        CustomTextFormField {
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            Layout.maximumWidth: 800
            hint: qsTrId("login.emailPlaceholder")
            leftPadding: 36
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            textValidator: function(text) { return Validator.isValidEmail(text) ? "" : qsTrId("login.invalidEmail") }
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                font.family: Icons.fontFamily
                font.pixelSize: IconSize.INPUT_BOX_ICON_SIZE
                color: Material.secondaryTextColor
                text: Icons.email
            }
        }

        Label {
            Layout.topMargin: 20
            text: qsTrId("login.passwordLabel")
            font.pixelSize: FontSize.SMALL_SIZE
            color: Material.secondaryTextColor
        }
        PasswordField {
            id: passwordField
            objectName: "passwordField"
            Layout.fillWidth: true
            Layout.maximumWidth: 800
            leadingIcon: Icons.lock
            revealed: form.passwordShown
            onRevealToggled: form.passwordShown = !form.passwordShown
            textValidator: function(text) { return Validator.isValidPassword(text) ? "" : qsTrId("login.invalidPassword") }
        }

        RowLayout {
            Layout.topMargin: 10
            Layout.fillWidth: true
            Layout.maximumWidth: 800
            CheckBox {
                id: rememberBox
                objectName: "rememberMe"
                text: qsTrId("login.rememberMe")
                checked: false
                leftPadding: 0
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "forgotLink"
                text: qsTrId("login.forgotPassword")
                color: Material.primary
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Router.go(Routes.forgot)
                }
            }
        }

        PrimaryButton {
            id: loginButton
            objectName: "loginButton"
            Layout.topMargin: 10
            Layout.fillWidth: true
            Layout.maximumWidth: 800
            Layout.preferredHeight: 40
            topInset: 0
            bottomInset: 0
            text: qsTrId("login.loginButtonText")
            // While a press is answered (the panel, then the keyring, which may ask for its
            // password) the button shows it is working and takes no press.
            readonly property bool busy: form.auth !== null && form.auth.submitting
            enabled: !busy
            contentItem: Item {
                implicitHeight: 24
                Label {
                    anchors.centerIn: parent
                    visible: !loginButton.busy
                    text: loginButton.text
                    font: loginButton.font
                    color: "white"
                }
                BusyIndicator {
                    objectName: "loginBusy"
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    running: loginButton.busy
                    visible: loginButton.busy
                    Material.accent: "white"
                }
            }
            onClicked: form.submit()
        }
    }
}
