import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The choice of a payment method for a checkout: none offered is an error toast and the
// cancel action; one is taken at once; more open a modal list that only its rows and its
// Cancel close.
Item {
    id: options

    // `methods`: [{id, name, icon}]; `cancel()`; `select(id)`.
    function show(methods, cancel, select) {
        if (!methods || methods.length === 0) {
            Toasts.showError("There are currently no payment methods available")
            cancel()
            return
        }
        if (methods.length === 1) {
            select(methods[0].id)
            return
        }
        dialog.methods = methods
        // The list's model and height changed together just now; lay the rows out at once
        // rather than in a later frame.
        methodList.forceLayout()
        dialog.cancelAction = cancel
        dialog.selectAction = select
        dialog.open()
    }

    Dialog {
        id: dialog
        objectName: "paymentMethodDialog"
        property var methods: []
        property var cancelAction: null
        property var selectAction: null

        // Over the window's overlay, outside the app's root item: the theme's colours are set
        // here again, or the button box shows the style's own accent.
        parent: Overlay.overlay
        anchors.centerIn: parent
        Material.accent: Theme.primary
        Material.primary: Theme.primary
        modal: true
        closePolicy: Popup.NoAutoClose
        title: qsTrId("v2b.selectPaymentMethod")
        width: 360
        contentHeight: Math.min(dialog.methods.length * 40, 300)
        background: Rectangle { color: "white"; radius: 4 }

        // Sized by its rows, not by the content item: the popup sizes that while it opens,
        // and a list laid out at no height holds only its first row.
        ListView {
            id: methodList
            width: dialog.availableWidth
            height: dialog.contentHeight
            clip: true
            model: dialog.methods
            delegate: ItemDelegate {
                objectName: "paymentMethodRow"
                required property var modelData
                width: ListView.view.width
                height: 40
                contentItem: Row {
                    spacing: 8
                    Item {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        // The panel names the address: fetched with a cap on time and size,
                        // decoded off the window's thread at the tile's size.
                        NoticeImage {
                            id: icon
                            objectName: "paymentMethodIcon"
                            anchors.fill: parent
                            source: modelData.icon || ""
                        }
                        Label {
                            objectName: "paymentMethodIconError"
                            // Only for an icon that failed, or that has no address: not while it loads.
                            visible: icon.status === NoticeImage.Error || icon.status === NoticeImage.Null
                            anchors.centerIn: parent
                            font.family: Icons.fontFamily
                            font.pixelSize: 18
                            text: Icons.errorOutline
                            color: "#9E9E9E"
                        }
                    }
                    Label {
                        objectName: "paymentMethodName"
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name || ""
                        textFormat: Text.PlainText
                    }
                }
                onClicked: {
                    const select = dialog.selectAction
                    dialog.close()
                    if (select)
                        select(modelData.id)
                }
            }
        }

        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            Button {
                objectName: "paymentCancelButton"
                flat: true
                text: qsTrId("v2b.cancel")
                onClicked: {
                    const cancel = dialog.cancelAction
                    dialog.close()
                    if (cancel)
                        cancel()
                }
            }
        }
    }
}
