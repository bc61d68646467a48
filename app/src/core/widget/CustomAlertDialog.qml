import QtQuick
import QtQuick.Controls

// A modal message the user closes with the one OK button.
Dialog {
    id: dialog
    property string message

    anchors.centerIn: parent
    modal: true
    standardButtons: Dialog.Ok

    ScrollView {
        implicitWidth: 468
        implicitHeight: Math.min(body.implicitHeight, 360)
        Label {
            id: body
            objectName: "dialogMessage"
            width: 468
            text: dialog.message
            wrapMode: Text.Wrap
        }
    }
}
