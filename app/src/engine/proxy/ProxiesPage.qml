import QtQuick
import QtQuick.Controls
import Varcel.Core
import Varcel.Engine

// "Choose Network", opened from the home screen: the first group's members; picking one
// selects it in the core and closes the page at once, without waiting for the core.
Page {
    id: page
    objectName: "proxiesPage"

    Lease { id: lease; holder: EngineHolders.ProxiesOverview }
    readonly property ProxiesOverviewNotifier holder: lease.object as ProxiesOverviewNotifier
    // Set by the first pick: the page is on its way out and takes no second one.
    property bool closing: false

    header: NestedAppBar {
        id: bar
        title: qsTrId("v2b.chooseNetwork")
        showBackButton: true
        ProxiesSortButton {}
    }

    ProxyGroupBody {
        anchors.fill: parent
        holder: page.holder
        onChosen: (groupTag, tag) => {
            if (page.closing || page.holder.selection.inProgress)
                return
            page.closing = true
            page.holder.select(groupTag, tag)
            bar.back()
        }
    }
}
