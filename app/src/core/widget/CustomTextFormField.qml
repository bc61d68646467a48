import QtQuick
import QtQuick.Controls
import Varcel.Core

// A single form input. `textValidator` is a function of the text answering an error text or
// nothing; it runs only when the form calls validate(). Without a text of its own the field
// starts from `initialValue`. Right-to-left texts turn the field's direction.
TextField {
    id: field
    property string initialValue
    property string label
    property string hint
    property var textValidator: null
    property bool autocorrect: false
    property string errorText
    signal changed(string text)

    text: initialValue
    placeholderText: label !== "" ? label : hint
    font.pixelSize: FontSize.DEFAULT_SIZE
    topPadding: AppSize.TEXTFORMFIELD_CONTENTPADDING_HEIGHT
    bottomPadding: AppSize.TEXTFORMFIELD_CONTENTPADDING_HEIGHT
    inputMethodHints: Qt.ImhPreferUppercase | (autocorrect ? Qt.ImhNone : Qt.ImhNoPredictiveText)
    horizontalAlignment: TextDirection.of(text) === Qt.RightToLeft ? TextInput.AlignRight : TextInput.AlignLeft
    LayoutMirroring.enabled: TextDirection.of(text) === Qt.RightToLeft

    onTextEdited: field.changed(text)
    // "next" as the keyboard action: move on to the following field.
    onAccepted: nextItemInFocusChain(true).forceActiveFocus()

    // Runs the validator; answers true when the text passes.
    function validate() {
        errorText = textValidator ? (textValidator(text) || "") : ""
        return errorText === ""
    }

    Label {
        objectName: "fieldError"
        visible: field.errorText !== ""
        text: field.errorText
        textFormat: Text.PlainText
        color: "#C62828"
        font.pixelSize: FontSize.SMALL_SIZE
        anchors.top: parent.bottom
        anchors.left: parent.left
    }
}
