import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// Changing the panel password: the three entries are checked when the button is pressed,
// then the change is sent (the confirmation is not). Its outcome is told by a follower in the
// window's overlay host, so that an answer arriving after the page was left still reaches the
// user: a refusal as an error toast, a success as the "Prompt" dialog, whose button only goes
// to the sign-in location (the redirect keeps a signed-in user home) and leaves it open.
Page {
    id: page
    objectName: "changePasswordPage"
    property bool passwordsShown: false

    Lease { id: lease; holder: PanelHolders.UpdatePassword }
    readonly property UpdatePasswordNotifier holder: lease.object as UpdatePasswordNotifier

    header: CustomAppBar {
        title: qsTrId("forgot.changePassword")
        leading: Component {
            DuotoneIcon { glyph: MenuIcons.CHANGEPASSWORD; size: 24; width: 40 }
        }
    }

    function submit() {
        const valid = [currentField.validate(), newField.validate(), confirmField.validate()]
        // One change at a time: the running one's outcome is already followed.
        if (valid.indexOf(false) >= 0 || page.holder === null || page.holder.state.loading)
            return
        page.holder.update(newField.text, currentField.text)
        Overlays.open(Qt.resolvedUrl("PasswordChangeOutcome.qml"))
    }

    function passwordRule(text) {
        return Validator.isValidPassword(text) ? "" : qsTrId("forgot.v2bValidatorPasswordLength")
    }

    component PagePasswordField: PasswordField {
        visibilityButtonName: "visibilityButton"
        leadingIcon: Icons.lock
        Layout.fillWidth: true
        Layout.bottomMargin: 22
        revealed: page.passwordsShown
        onRevealToggled: page.passwordsShown = !page.passwordsShown
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: form
            width: Math.min(400, parent.width - 32)
            x: (parent.width - width) / 2
            y: 24
            spacing: 4

            PagePasswordField {
                id: currentField
                objectName: "currentPasswordField"
                leadingIcon: Icons.lockOutline
                label: qsTrId("userProfile.changePasswordOld")
                hint: qsTrId("forgot.v2bValidatorPasswordLength")
                textValidator: page.passwordRule
            }
            PagePasswordField {
                id: newField
                objectName: "newPasswordField"
                label: qsTrId("userProfile.changePasswordNew")
                hint: qsTrId("forgot.v2bValidatorPasswordLength")
                textValidator: page.passwordRule
            }
            PagePasswordField {
                id: confirmField
                objectName: "confirmPasswordField"
                label: qsTrId("userProfile.changePasswordConfirm")
                hint: qsTrId("userProfile.changePasswordPromptConfirmError")
                textValidator: function (text) {
                    const rule = page.passwordRule(text)
                    if (rule !== "")
                        return rule
                    return Validator.isValidConfirmPassword(newField.text, text) ? "" : qsTrId("register.passwordMismatch")
                }
            }
            PrimaryButton {
                objectName: "changePasswordButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                topInset: 0
                bottomInset: 0
                text: qsTrId("forgot.changePassword")
                onClicked: page.submit()
            }
        }
    }
}
