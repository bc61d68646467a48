import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The withdrawal (kind 1) and transfer (kind 2) form. It stays until Cancel or a valid
// Confirm; `confirmed(method, text, kind)` follows a valid Confirm once it has closed.
Dialog {
    id: dialog
    objectName: "recommendDialog"
    // Its buttons and fields in the theme's blue, not the style's accent.
    Material.accent: Theme.primary
    property int kind: 1
    property var methods: []
    property string balanceText: "0"
    // Whether the typed amount can be sent (digits with at most one point, within range).
    property var acceptsAmount: function (text) { return true }
    property string method
    signal confirmed(string method, string text, int kind)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true
    closePolicy: Popup.NoAutoClose
    // A plain ground: the style's elevated one is drawn by a shader the software renderer lacks.
    background: Rectangle {
        radius: 8
        color: dialog.Material.dialogColor
        border.color: "#E0E0E0"
    }

    // Each opening starts empty, the first method chosen.
    function openAs(newKind, newTitle) {
        kind = newKind
        title = newTitle
        method = methods.length > 0 ? String(methods[0]) : ""
        accountField.text = ""
        accountField.errorText = ""
        amountField.text = ""
        amountField.errorText = ""
        dropdown.currentIndex = methods.length > 0 ? 0 : -1
        dropdown.errorText = ""
        open()
    }

    function confirm() {
        let valid = true
        if (kind === 1) {
            valid = dropdown.validate() && valid
            valid = accountField.validate() && valid
        } else {
            valid = amountField.validate() && valid
        }
        if (!valid)
            return
        const text = kind === 1 ? accountField.text : amountField.text
        close()
        confirmed(method, text, kind)
    }

    ColumnLayout {
        width: parent.width
        spacing: 26

        CustomDropdown {
            id: dropdown
            objectName: "methodDropdown"
            visible: dialog.kind === 1
            Layout.fillWidth: true
            items: dialog.methods
            onChanged: text => dialog.method = text
        }
        CustomTextFormField {
            id: accountField
            objectName: "accountField"
            visible: dialog.kind === 1
            Layout.fillWidth: true
            hint: qsTrId("recommend.enterWithdrawalAccount")
            textValidator: function (text) { return text === "" ? qsTrId("recommend.enterWithdrawalAccount") : "" }
            Label {
                anchors.bottom: parent.top
                text: qsTrId("recommend.withdrawalAccount")
                font.pixelSize: 12
                color: "#757575"
            }
        }

        TextField {
            objectName: "balanceField"
            visible: dialog.kind === 2
            Layout.fillWidth: true
            readOnly: true
            text: dialog.balanceText
            font.pixelSize: FontSize.DEFAULT_SIZE
            Label {
                anchors.bottom: parent.top
                text: qsTrId("recommend.currentBalance")
                font.pixelSize: 12
                color: "#757575"
            }
        }
        CustomTextFormField {
            id: amountField
            objectName: "amountField"
            visible: dialog.kind === 2
            Layout.fillWidth: true
            hint: qsTrId("recommend.transferAmountInput")
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]*[.]?[0-9]*/ }
            textValidator: function (text) {
                return text === "" || !dialog.acceptsAmount(text) ? qsTrId("recommend.transferAmountInput") : ""
            }
            Label {
                anchors.bottom: parent.top
                text: qsTrId("recommend.transferAmount")
                font.pixelSize: 12
                color: "#757575"
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "dialogCancelButton"
            flat: true
            text: qsTrId("v2b.cancel")
            onClicked: dialog.close()
        }
        Button {
            objectName: "dialogConfirmButton"
            flat: true
            text: qsTrId("v2b.confirm")
            onClicked: dialog.confirm()
        }
    }
}
