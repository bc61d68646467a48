import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The store: every plan the panel sells as a card, under a caution that buying replaces the
// current plan. Buy opens the plan's details, after a reminder unless it is the current plan.
Page {
    id: page
    objectName: "subscriptionPage"

    Lease { id: planList; holder: PanelHolders.PlanList }
    readonly property PlanListNotifier holder: planList.object as PlanListNotifier
    property int selectedIndex: -1
    readonly property var cards: {
        Localization.locale
        if (holder === null || !holder.state.hasData)
            return []
        return holder.cards()
    }
    property var pendingPlan: null

    // Shown again (back from a plan's details): the current plan may have changed by an order.
    onVisibleChanged: if (visible && holder !== null) holder.shown()

    function buy(index) {
        selectedIndex = index
        const plan = cards[index]
        if (plan.currentPlanId !== undefined && plan.currentPlanId !== null && plan.currentPlanId === plan.id) {
            Router.pushPage(Router.locationOf(Routes.subscriptionDetails, { id: plan.id }))
            return
        }
        pendingPlan = plan
        reminder.open()
    }

    header: CustomAppBar {
        title: qsTrId("menu.subscriptionStore")
        leading: Component {
            DuotoneIcon {
                glyph: MenuIcons.SUBSCRIPTIONSTORE
                size: 24
                width: 40
            }
        }
    }

    AsyncStateView {
        anchors.fill: parent
        asyncState: page.holder !== null ? page.holder.state : null
        empty: page.cards.length === 0
        keepsContent: true
        emptyView: Component {
            StoreBody {
                EmptyWidget {
                    objectName: "storeEmpty"
                    anchors.fill: parent
                }
            }
        }
        content: Component {
            StoreBody {
                MasonryGrid {
                    objectName: "planGrid"
                    anchors.fill: parent
                    anchors.topMargin: 8
                    model: page.cards
                    columns: 2
                    spacing: 4
                    delegate: Component {
                        PlanCard {
                            plan: parent.card
                            selected: parent.cardIndex === page.selectedIndex
                            onBuy: page.buy(parent.cardIndex)
                        }
                    }
                }
            }
        }
    }

    // The caution that buying replaces the current plan, above the plans or the empty box.
    component StoreBody: Item {
        default property alias body: below.data
        TipCard {
            id: tip
            objectName: "storeTip"
            x: 8
            y: 8
            width: parent.width - 16
            color: "#ffb300"
            message: qsTrId("subscriptionStore.changePackageCaution")
        }
        Item {
            id: below
            anchors.top: tip.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.bottomMargin: 8
        }
    }

    ConfirmationDialog {
        id: reminder
        objectName: "packageChangeDialog"
        parent: Overlay.overlay
        title: qsTrId("subscriptionStore.packageChangeAlert")
        message: qsTrId("subscriptionStore.packageChangeNotice")
        onClosed: {
            if (answer && page.pendingPlan !== null)
                Router.pushPage(Router.locationOf(Routes.subscriptionDetails, { id: page.pendingPlan.id }))
            page.pendingPlan = null
        }
    }
}
