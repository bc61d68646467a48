import QtQuick
import QtQuick.Controls
import Varcel.Core
import Varcel.Engine

// The members of the running core's first group: choose the one it uses, test latencies,
// choose the order.
Page {
    id: page
    objectName: "proxiesOverviewPage"

    Lease { id: lease; holder: EngineHolders.ProxiesOverview }
    readonly property ProxiesOverviewNotifier holder: lease.object as ProxiesOverviewNotifier

    header: NestedAppBar {
        title: qsTrId("proxies.pageTitle")
        showBackButton: true
        ProxiesSortButton {}
    }

    ProxyGroupBody {
        anchors.fill: parent
        holder: page.holder
        onChosen: (groupTag, tag) => page.holder.select(groupTag, tag)
    }
}
