import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// One plan's feature lines beside its offered periods, with the pay button of the selected
// period. Paying cancels the user's unpaid order, places the new one, chooses the payment
// method and opens the payment page in the browser; the screen stays where it is.
Page {
    id: page
    objectName: "subscriptionDetailsPage"
    property var routeParams: ({})
    readonly property int planId: routeParams.id !== undefined ? routeParams.id : 0
    property int selectedIndex: 0
    property bool busy: false

    // Leased once the route has given the id; the new holder reads the plan (once).
    Lease { id: detailLease; holder: PanelHolders.PlanDetail; key: page.routeParams.id }
    Lease { id: methodsLease; holder: PanelHolders.PaymentMethod }
    Lease { id: packageLease; holder: PanelHolders.OrderPackage }
    Lease { id: actionLease; holder: PanelHolders.Order }
    readonly property PlanDetailNotifier detail: detailLease.object as PlanDetailNotifier
    readonly property PaymentMethodNotifier methods: methodsLease.object as PaymentMethodNotifier
    readonly property OrderPackageNotifier placement: packageLease.object as OrderPackageNotifier
    readonly property OrderNotifier checkout: actionLease.object as OrderNotifier

    readonly property var plan: {
        Localization.locale
        if (detail === null || !detail.state.hasData)
            return ({ name: null, features: [], packages: [] })
        return detail.display()
    }
    readonly property var selected: plan.packages.length > 0
                                    ? plan.packages[Math.min(selectedIndex, plan.packages.length - 1)] : null

    onPlanIdChanged: selectedIndex = 0

    function pay() {
        if (selected === null || placement === null)
            return
        busy = true
        placement.attemptOrderPlacement(selected.planId, selected.period)
    }

    Connections {
        target: page.detail
        function onChanged() {
            // After the navigator has settled: the failure may arrive while this page is
            // still being put in place.
            if (page.detail.state.hasError)
                Qt.callLater(() => Router.go(Routes.subscriptionPage))
        }
    }
    Connections {
        target: page.placement
        function onPublished() {
            const holder = page.placement
            if (holder.kind === OrderActionNotifier.Save) {
                const tradeNo = holder.tradeNo
                paymentOptions.show(page.methods !== null ? page.methods.methods : [],
                                    () => { page.busy = false },
                                    (id) => { if (page.checkout !== null) page.checkout.userOrderCheckout(tradeNo, id) })
            } else if (holder.kind === OrderActionNotifier.Error) {
                page.busy = false
            }
        }
        function onPlacementFailed() { page.busy = false }
    }
    PurchaseOutcome { target: page.placement; context: page }
    Connections {
        target: page.checkout
        function onPublished() { page.busy = false }
    }
    PurchaseOutcome { target: page.checkout; context: page }

    PaymentOptions { id: paymentOptions }

    header: CustomAppBar {
        visible: page.detail !== null && !page.detail.state.loading
        title: page.detail !== null && page.detail.state.hasError ? qsTrId("v2b.noRecordsAvailable")
                                                                  : (page.plan.name !== null && page.plan.name !== undefined ? page.plan.name : "--")
    }

    // A plan that could not be read: the empty box, while the page goes back to the store.
    AsyncStateView {
        anchors.fill: parent
        asyncState: page.detail !== null ? page.detail.state : null
        keepsContent: true
        error: Component {
            EmptyWidget { objectName: "detailsEmpty" }
        }
        content: planBody
    }

    Component {
        id: planBody
        Row {
            Flickable {
                width: parent.width / 2
                height: parent.height
                contentHeight: lines.implicitHeight + 24
                clip: true
                Column {
                    id: lines
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 5
                    Repeater {
                        model: page.plan.features
                        PlanContentLine {
                            required property var modelData
                            width: lines.width
                            feature: modelData
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width / 2
                height: parent.height
                color: "white"
                Rectangle { width: 1; height: parent.height; color: "#EEEEEE" }

                // A plan with no period on sale: its lines stay on the left; here, why nothing can be
                // paid and the way back to the store.
                Column {
                    objectName: "notOnSale"
                    z: 1  // above the empty period list, which would take its taps
                    visible: page.plan.packages.length === 0
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 16
                    Label {
                        objectName: "notOnSaleText"
                        width: parent.width
                        text: qsTrId("subscriptionStore.notOnSale")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: "#757575"
                    }
                    OkButton {
                        objectName: "backToStoreButton"
                        width: parent.width
                        text: qsTrId("subscriptionStore.backToStore")
                        onClicked: page.header.back()  // as the back arrow
                    }
                }

                ListView {
                    id: periods
                    objectName: "periodList"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: payArea.top
                    anchors.margins: 8
                    anchors.bottomMargin: 5
                    spacing: 6
                    clip: true
                    model: page.plan.packages
                    delegate: SelectablePriceCard {
                        required property var modelData
                        required property int index
                        width: periods.width
                        entry: modelData
                        selected: index === page.selectedIndex
                        onTapped: page.selectedIndex = index
                    }
                }
                Item {
                    id: payArea
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    anchors.bottomMargin: 5
                    height: 45
                    visible: page.selected !== null

                    BusyIndicator {
                        objectName: "payBusy"
                        anchors.centerIn: parent
                        width: 45
                        height: 45
                        visible: page.busy
                        running: page.busy
                    }
                    OkButton {
                        id: payButton
                        objectName: "payButton"
                        anchors.fill: parent
                        visible: !page.busy
                        text: page.selected === null ? ""
                              : qsTrId("subscriptionStore.payment") + "(" + page.selected.currencySymbol + " "
                                + page.selected.priceText + ")"
                        onClicked: page.pay()
                        // The payment icon before the text, both centred.
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 8
                                Label {
                                    objectName: "payIcon"
                                    anchors.verticalCenter: parent.verticalCenter
                                    font.family: Icons.fontFamily
                                    font.pixelSize: 22
                                    text: Icons.payments
                                    color: "white"
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: payButton.text
                                    textFormat: Text.PlainText
                                    font: payButton.font
                                    color: "white"
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
