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

    LoadingWidget {
        objectName: "storeLoading"
        anchors.centerIn: parent
        visible: page.holder === null || page.holder.state.loading
    }
    ExceptionWidget {
        objectName: "storeError"
        anchors.fill: parent
        visible: page.holder !== null && page.holder.state.hasError
    }

    Item {
        anchors.fill: parent
        anchors.margins: 8
        visible: page.holder !== null && page.holder.state.hasData

        TipCard {
            id: tip
            objectName: "storeTip"
            width: parent.width
            color: "#ffb300"
            message: qsTrId("subscriptionStore.changePackageCaution")
        }
        EmptyWidget {
            objectName: "storeEmpty"
            anchors.top: tip.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            visible: page.cards.length === 0
        }
        MasonryGrid {
            objectName: "planGrid"
            anchors.top: tip.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            visible: page.cards.length > 0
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
