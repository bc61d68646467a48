import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// Said when the desktop could not open the payment page: its address, to copy into a browser.
// Opened over the window, so it stays when the page that asked for it goes.
Dialog {
    id: dialog
    objectName: "paymentPageDialog"
    property string address

    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(480, parent ? parent.width - 32 : 480)
    leftPadding: 24
    rightPadding: 24
    background: DialogBackground {}
    Material.accent: Theme.primary
    Material.primary: Theme.primary

    header: Label {
        objectName: "dialogTitle"
        text: qsTrId("v2b.paymentPageNotOpened")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 0
        font.pixelSize: 20
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 12
        Label {
            objectName: "dialogMessage"
            Layout.fillWidth: true
            text: qsTrId("v2b.paymentPageAddress")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        // Selectable as well, for a hand that prefers it; at most a few lines, then it scrolls.
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(address.implicitHeight, 96)
            TextArea {
                id: address
                objectName: "paymentAddress"
                text: dialog.address
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                padding: 8
                background: Rectangle { color: "#F5F5F5"; radius: 4 }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: Item {}  // the card shows through
        Button {
            objectName: "copyAddressButton"
            flat: true
            text: qsTrId("v2b.copyAddress")
            onClicked: {
                address.selectAll()
                address.copy()
                address.deselect()
                Toasts.showInfo(qsTrId("index.clipboardSuccess"))
            }
        }
        Button {
            objectName: "okButton"
            flat: true
            text: qsTranslate("QPlatformTheme", "OK")
            onClicked: dialog.close()
        }
    }
}
