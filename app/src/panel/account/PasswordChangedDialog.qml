import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The prompt after a password change. Its button only goes to the sign-in location (the
// redirect keeps a signed-in user home) and leaves the prompt open; a tap outside closes it.
// It outlives the page: the window's overlay host opens it.
Dialog {
    id: successDialog
    objectName: "passwordChangedDialog"
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // On the window's overlay, outside the root view: the theme's colours again.
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    title: qsTrId("v2b.prompt")
    // Drawn without the style's elevation layer, which the software renderer leaves out.
    background: Rectangle {
        radius: 4
        color: Material.dialogColor
        border.color: "#1F000000"
    }
    header: Label {
        objectName: "dialogTitle"
        text: successDialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
    }
    RowLayout {
        spacing: 12
        Label {
            font.family: Icons.fontFamily
            font.pixelSize: 28
            color: Material.primary
            text: Icons.checkCircle
        }
        Label {
            objectName: "dialogMessage"
            text: qsTrId("v2b.updateSuccesses")
        }
    }
    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "loginNowButton"
            flat: true
            text: qsTrId("v2b.loginNow")
            onClicked: Router.go(Routes.login)
        }
    }
}
