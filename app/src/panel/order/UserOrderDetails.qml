import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// One order's details, followed while it is unpaid (its holder reads it again every 2 s),
// with "Pay Now" and "Cancel" for an unpaid order. Each order the holder delivers goes out
// as `delivered`, so a list can follow it.
Item {
    id: details
    objectName: "userOrderDetails"
    property string tradeNo
    signal delivered(var order)

    // Leased once the trade number is known: nothing is asked for without one.
    Lease { id: detailLease; holder: PanelHolders.OrderDetail; key: details.tradeNo }
    Lease { id: methodsLease; holder: PanelHolders.PaymentMethod }
    Lease { id: actionLease; holder: PanelHolders.Order }
    readonly property OrderDetailNotifier detail: detailLease.object as OrderDetailNotifier
    readonly property PaymentMethodNotifier methods: methodsLease.object as PaymentMethodNotifier
    readonly property OrderNotifier action: actionLease.object as OrderNotifier

    readonly property bool shown: detail !== null && detail.hasOrder && !detail.state.hasError
    readonly property var order: shown ? detail.order : ({})
    readonly property var plan: order.plan || ({})
    readonly property string symbol: order.currencySymbol || ""
    readonly property string locale: Localization.locale

    Connections {
        target: details.detail
        function onOrderDelivered(order) { details.delivered(order) }
    }
    PurchaseOutcome { target: details.action; context: details }

    // The value keeps to the page's margin: what does not fit goes on to the next line.
    component Field: Row {
        id: field
        property string label
        property string value
        property color valueColor: Material.foreground
        property string valueName
        width: parent.width
        spacing: 6
        Label {
            id: fieldLabel
            anchors.baseline: valueLabel.baseline
            text: field.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: "#757575"
        }
        Label {
            id: valueLabel
            objectName: field.valueName
            width: Math.max(0, field.width - fieldLabel.width - field.spacing)
            text: field.value
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 16
            color: field.valueColor
        }
    }

    PaymentOptions { id: paymentOptions }

    // The wave until the order comes (and after a failed read); read again, the order stays.
    AsyncStateView {
        anchors.fill: parent
        asyncState: details.shown ? ({ loading: false, hasError: false }) : null
        keepsContent: true
        loading: Component {
            Item {
                LoadingWidget {
                    objectName: "orderDetailsLoading"
                    anchors.centerIn: parent
                }
            }
        }
        content: orderBody
    }

    Component {
        id: orderBody
        Item {
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: OrderFormat.stateBackgroundColor(details.order.status) }
                    GradientStop { position: 0.4; color: "white" }
                    GradientStop { position: 1.0; color: "white" }
                }
            }

            Flickable {
                anchors.fill: parent
                contentHeight: fields.implicitHeight + 32
                clip: true
                // Everything, "Cancel" included, fits the 540-high window; a smaller one scrolls.
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: fields
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6

                    Label {
                        objectName: "detailTradeNo"
                        text: details.order.tradeNoText || "--"
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: 16
                    }
                    Field {
                        label: qsTrId("v2b.orderState")
                        value: OrderFormat.stateText(details.order.status, details.locale)
                        valueColor: OrderFormat.stateTextColor(details.order.status)
                        valueName: "detailStatus"
                    }
                    Field {
                        label: qsTrId("v2b.createdAtText")
                        value: OrderFormat.date(details.order.created_at, details.locale)
                        valueName: "detailCreatedAt"
                    }
                    Field {
                        label: qsTrId("v2b.orderPackageName")
                        value: details.plan.name !== undefined && details.plan.name !== null ? details.plan.name : "--"
                        valueName: "detailPlanName"
                    }
                    Field {
                        label: qsTrId("v2b.paymentCycle")
                        value: OrderFormat.periodName(details.order.period, details.locale)
                        valueName: "detailPeriod"
                    }
                    Field {
                        label: qsTrId("v2b.packageData")
                        value: OrderFormat.packageData(details.order.period, details.plan.transfer_enable, details.locale)
                        valueName: "detailPackageData"
                    }
                    MenuSeparator { width: parent.width }
                    Field {
                        label: qsTrId("v2b.packagePriceText")
                        // Unknown without the order's plan or period.
                        value: details.order.packagePriceText ? details.symbol + details.order.packagePriceText : "--"
                        valueName: "detailPackagePrice"
                    }
                    Field {
                        label: qsTrId("v2b.balancePriceText")
                        value: details.symbol + (details.order.balancePriceText || "0.00")
                    }
                    Field {
                        label: qsTrId("v2b.discountAmountText")
                        value: details.symbol + (details.order.discountAmountText || "0.00")
                    }
                    MenuSeparator { width: parent.width }
                    Field {
                        label: qsTrId("v2b.totalAmountText")
                        value: details.symbol + (details.order.totalAmountText || "0.00")
                        valueName: "detailTotal"
                    }

                    Column {
                        visible: details.order.status === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        topPadding: 12
                        spacing: 8
                        OkButton {
                            objectName: "payNowButton"
                            width: Math.min(410, fields.width)
                            text: qsTrId("v2b.payment")
                            onClicked: {
                                const tradeNo = details.tradeNo
                                paymentOptions.show(details.methods !== null ? details.methods.methods : [],
                                                    () => {},
                                                    (id) => { if (details.action !== null) details.action.userOrderCheckout(tradeNo, id) })
                            }
                        }
                        CancelButton {
                            id: cancelButton
                            objectName: "cancelOrderButton"
                            width: Math.min(410, fields.width)
                            text: qsTrId("v2b.cancel")
                            contentItem: Label {
                                text: cancelButton.text
                                textFormat: Text.PlainText
                                font: cancelButton.font
                                color: Qt.rgba(0, 0, 0, 0.5)
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            onClicked: {
                                if (details.action !== null)
                                    details.action.orderCancel(details.order.trade_no || "")
                                if (details.detail !== null)
                                    details.detail.markCancelled()
                            }
                        }
                    }
                }
            }
        }
    }
}
