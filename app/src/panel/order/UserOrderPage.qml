import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The user's orders beside the details of the selected one. The list is read when the
// screen opens and when it is pulled down; its cards follow the details shown.
Page {
    id: page
    objectName: "userOrderPage"
    property int selectedIndex: 0
    // The trade number of the selected card, taken anew from the list on every refresh and
    // every tap: the details follow it, not whatever the index pointed at before.
    property string selectedTradeNo: ""

    Lease { id: listLease; holder: PanelHolders.OrderList }
    readonly property OrderListNotifier holder: listLease.object as OrderListNotifier
    readonly property RecordListModel orders: holder !== null ? holder.orders : null
    readonly property int orderCount: orders !== null ? orders.count : 0
    onHolderChanged: fetchOrders()

    function select(index) {
        selectedIndex = index
        const order = orders !== null && index < orderCount ? orders.get(index) : ({})
        selectedTradeNo = order.trade_no || ""
    }

    function fetchOrders() {
        if (holder !== null)
            holder.refresh()
    }

    Connections {
        target: page.holder
        function onFetched(ok) {
            if (ok)
                page.select(page.selectedIndex < page.orderCount ? page.selectedIndex : 0)
        }
    }

    header: CustomAppBar {
        title: qsTrId("userProfile.orders")
        leading: Component {
            DuotoneIcon {
                glyph: MenuIcons.ODERS
                size: 24
                width: 40
            }
        }
    }

    // A failed read keeps the list as it was (or the empty box); each read keeps the page's
    // parts where they were.
    AsyncStateView {
        anchors.fill: parent
        asyncState: page.holder !== null ? page.holder.state : null
        empty: page.orderCount === 0
        keepsContent: true
        error: null
        loading: Component {
            Item {
                LoadingWidget {
                    objectName: "ordersLoading"
                    anchors.centerIn: parent
                }
            }
        }
        emptyView: Component {
            EmptyWidget { objectName: "ordersEmpty" }
        }
        content: ordersBody
    }

    Component {
        id: ordersBody
        Row {

            ListView {
                id: list
                objectName: "orderList"
                width: Math.min(320, parent.width / 2)
                height: parent.height
                clip: true
                spacing: 8
                topMargin: 8
                bottomMargin: 8
                leftMargin: 8
                rightMargin: 8
                model: page.orders
                boundsBehavior: Flickable.DragOverBounds
                // Pulled down past the top and let go: read the list again.
                onDragEnded: if (contentY < -topMargin - 60) page.fetchOrders()
                ScrollBar.vertical: ScrollBar {}

                delegate: Rectangle {
                    id: orderCard
                    objectName: "orderCard"
                    required property int index
                    required property var tradeNoText
                    required property var created_at
                    required property var currencySymbol
                    required property var totalAmountText
                    required property var period
                    required property var status

                    width: list.width - list.leftMargin - list.rightMargin
                    height: cardColumn.implicitHeight + 16
                    radius: 8
                    color: "white"
                    border.width: index === page.selectedIndex ? 2 : 0
                    border.color: "#1E88E5"

                    // A faint shadow under the card.
                    Rectangle {
                        objectName: "orderCardShadow"
                        z: -1
                        anchors.fill: parent
                        anchors.topMargin: 2
                        anchors.bottomMargin: -2
                        radius: parent.radius
                        color: "#14000000"
                    }

                    Column {
                        id: cardColumn
                        x: 12
                        y: 8
                        width: parent.width - 24
                        Label {
                            height: 25
                            verticalAlignment: Text.AlignVCenter
                            text: qsTrId("v2b.tradeNoText") + (orderCard.tradeNoText || "")
                            textFormat: Text.PlainText
                            font.bold: true
                            elide: Text.ElideRight
                            width: parent.width
                        }
                        Label {
                            height: 25
                            verticalAlignment: Text.AlignVCenter
                            text: OrderFormat.date(orderCard.created_at, Localization.locale)
                            textFormat: Text.PlainText
                        }
                        Label {
                            height: 25
                            verticalAlignment: Text.AlignVCenter
                            text: (orderCard.currencySymbol || "") + (orderCard.totalAmountText || "0.00")
                            textFormat: Text.PlainText
                        }
                        Row {
                            height: 25
                            spacing: 8
                            Label {
                                objectName: "cardPeriod"
                                anchors.verticalCenter: parent.verticalCenter
                                text: OrderFormat.periodName(orderCard.period, Localization.locale)
                                textFormat: Text.PlainText
                            }
                            Rectangle {
                                height: 25
                                width: tagText.implicitWidth + 16
                                radius: 8
                                color: OrderFormat.stateBackgroundColor(orderCard.status)
                                Label {
                                    id: tagText
                                    objectName: "cardStatus"
                                    anchors.centerIn: parent
                                    text: OrderFormat.stateText(orderCard.status, Localization.locale)
                                    textFormat: Text.PlainText
                                    color: OrderFormat.stateTextColor(orderCard.status)
                                }
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.select(orderCard.index)
                    }
                }
            }

            UserOrderDetails {
                objectName: "orderDetailsPane"
                width: parent.width - list.width
                height: parent.height
                tradeNo: page.selectedTradeNo
                // Only onto the card it belongs to: a refresh may have put another order there.
                onDelivered: (order) => {
                    if (page.orders !== null && page.selectedIndex < page.orderCount
                            && page.orders.get(page.selectedIndex).trade_no === order.trade_no)
                        page.orders.replace(page.selectedIndex, order)
                }
            }
        }
    }
}
