import QtQuick
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// A new password and its confirmation, as the sign-up and reset forms ask them: at most 256
// characters each, both shown or hidden together, checked only when the form calls
// validate(). `password` is the first entry's text.
ColumnLayout {
    id: fields
    readonly property alias password: passwordField.text
    property bool revealed: false
    spacing: 15

    // Checks both entries (each shows its own error); answers whether both pass.
    function validate() {
        const passwordValid = passwordField.validate()
        const confirmValid = confirmField.validate()
        return passwordValid && confirmValid
    }

    PasswordField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        label: qsTrId("login.passwordLabel")
        hint: qsTrId("forgot.v2bValidatorPasswordLength")
        maximumLength: 256
        revealed: fields.revealed
        onRevealToggled: fields.revealed = !fields.revealed
        textValidator: function(text) { return Validator.isValidPassword(text) ? "" : qsTrId("forgot.v2bValidatorPasswordLength") }
    }

    PasswordField {
        id: confirmField
        objectName: "confirmField"
        visibilityButtonName: "confirmVisibility"
        Layout.fillWidth: true
        label: qsTrId("register.reenterPasswordLabel")
        hint: qsTrId("register.reenterPasswordPlaceholder")
        maximumLength: 256
        revealed: fields.revealed
        onRevealToggled: fields.revealed = !fields.revealed
        textValidator: function(text) {
            if (!Validator.isValidPassword(text))
                return qsTrId("forgot.v2bValidatorPasswordLength")
            return Validator.isValidConfirmPassword(text, passwordField.text) ? "" : qsTrId("register.passwordMismatch")
        }
    }
}
