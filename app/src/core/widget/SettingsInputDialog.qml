import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel.Core

// Asks for one value. OK answers the parsed text when the validator accepts it; CANCEL, a
// refused text, a tap outside and RESET (after running the reset action) answer nothing.
// `done(value)` reports the answer once the dialog has closed; `undefined` is no answer.
Dialog {
    id: dialog
    property var initialValue
    property var parser: function (text) { return text }
    property var validator: function (text) { return true }
    property var resetAction: function () {}
    property bool digitsOnly: false
    property var answer: undefined
    signal done(var value)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        answer = undefined
        field.text = initialValue === undefined || initialValue === null ? "" : String(initialValue)
        field.forceActiveFocus()
    }
    onClosed: done(answer)

    function submit() {
        const text = field.text
        if (validator(text)) {
            const parsed = parser(text)
            answer = parsed === null ? undefined : parsed
        }
        close()
    }

    TextField {
        id: field
        objectName: "valueField"
        implicitWidth: 280
        placeholderText: dialog.title
        font.pixelSize: FontSize.SMALL_SIZE
        selectByMouse: true
        horizontalAlignment: TextDirection.of(text) === Qt.RightToLeft ? TextInput.AlignRight : TextInput.AlignLeft
        inputMethodHints: dialog.digitsOnly ? Qt.ImhDigitsOnly : Qt.ImhNone
        validator: RegularExpressionValidator {
            regularExpression: dialog.digitsOnly ? /[0-9]*/ : /[^\n\r]*/
        }
        KeyNavigation.tab: okButton
        onAccepted: okButton.forceActiveFocus()
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            id: resetButton
            objectName: "resetButton"
            flat: true
            text: qsTrId("general.reset").toUpperCase()
            KeyNavigation.tab: field
            onClicked: { dialog.resetAction(); dialog.answer = undefined; dialog.close() }
        }
        Button {
            id: cancelButton
            objectName: "cancelButton"
            flat: true
            text: qsTranslate("QPlatformTheme", "Cancel").toUpperCase()
            KeyNavigation.tab: resetButton
            onClicked: { dialog.answer = undefined; dialog.close() }
        }
        Button {
            id: okButton
            objectName: "okButton"
            flat: true
            text: qsTranslate("QPlatformTheme", "OK").toUpperCase()
            KeyNavigation.tab: cancelButton
            onClicked: dialog.submit()
        }
    }
}
