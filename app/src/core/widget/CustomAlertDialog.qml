import QtQuick
import QtQuick.Controls

// A modal message the user closes with the one OK button.
Dialog {
    id: dialog
    property string message

    anchors.centerIn: parent
    modal: true
    // The body in line with the title's text; the card stays within 500.
    leftPadding: 24
    rightPadding: 8
    standardButtons: Dialog.Ok
    background: DialogBackground {}
    footer: DialogButtonBox {
        background: Item {}  // the card shows through
    }

    // The style's title, drawn as plain text: titles may carry a peer's text.
    header: Label {
        objectName: "dialogTitle"
        text: dialog.title
        textFormat: Text.PlainText
        visible: dialog.title.length > 0
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
    }

    ScrollView {
        implicitWidth: 468
        implicitHeight: Math.min(body.implicitHeight, 360)
        Label {
            id: body
            objectName: "dialogMessage"
            width: 468
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
}
