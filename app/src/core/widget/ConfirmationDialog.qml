import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel.Core

// A yes/no question: OK answers true, Cancel false; a tap outside does not close it. The
// buttons read the toolkit's labels in the app's language unless a page sets its own.
Dialog {
    id: dialog
    property string message
    property string icon
    property bool answer: false
    property string okText: qsTranslate("QPlatformTheme", "OK")
    property string cancelText: qsTranslate("QPlatformTheme", "Cancel")

    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    // As wide as the message's longest line, at most 420: longer lines wrap.
    contentWidth: messageLabel.width
    leftPadding: 24
    rightPadding: 24
    background: DialogBackground {}

    header: ColumnLayout {
        spacing: 8
        Label {
            objectName: "dialogIcon"
            visible: dialog.icon.length > 0
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            font.family: Icons.fontFamily
            font.pixelSize: 24
            text: dialog.icon
        }
        Label {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 0
            Layout.topMargin: dialog.icon.length > 0 ? 0 : 24
            text: dialog.title
            textFormat: Text.PlainText
            font.pixelSize: 20
            wrapMode: Text.Wrap
            horizontalAlignment: dialog.icon.length > 0 ? Text.AlignHCenter : Text.AlignLeft
        }
    }

    Label {
        id: messageLabel
        objectName: "dialogMessage"
        width: Math.min(implicitWidth, 420)
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: Item {}  // the card shows through
        Button {
            objectName: "okButton"
            flat: true
            text: dialog.okText
            onClicked: { dialog.answer = true; dialog.close() }
        }
        Button {
            objectName: "cancelButton"
            flat: true
            text: dialog.cancelText
            onClicked: { dialog.answer = false; dialog.close() }
        }
    }
}
