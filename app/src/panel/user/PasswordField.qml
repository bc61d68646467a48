import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core

// A password entry: hidden unless `revealed`, with the button at its end that asks to show or
// hide it (`revealToggled`: the form keeps the flag, which a password and its confirmation
// share) and, with `leadingIcon`, that glyph at its start.
CustomTextFormField {
    id: field
    property bool revealed: false
    property string leadingIcon
    // The visibility button's name.
    property alias visibilityButtonName: visibilityButton.objectName
    signal revealToggled()

    leftPadding: leadingIcon !== "" ? 36 : padding
    rightPadding: 40
    echoMode: revealed ? TextInput.Normal : TextInput.Password
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase

    Label {
        visible: field.leadingIcon !== ""
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        font.family: Icons.fontFamily
        font.pixelSize: IconSize.INPUT_BOX_ICON_SIZE
        color: Material.secondaryTextColor
        text: field.leadingIcon
    }
    ToolButton {
        id: visibilityButton
        objectName: "passwordVisibility"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        font.family: Icons.fontFamily
        font.pixelSize: IconSize.INPUT_BOX_ICON_SIZE
        text: field.revealed ? Icons.visibility : Icons.visibilityOff
        onClicked: field.revealToggled()
    }
}
