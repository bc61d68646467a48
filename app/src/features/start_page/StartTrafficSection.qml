import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel

// Live traffic of the connection (zeros while disconnected) and the way to the proxies
// screen.
RowLayout {
    id: section
    objectName: "trafficSection"
    spacing: 16

    Lease { id: statsLease; holder: "stats" }
    readonly property StatsNotifier stats: statsLease.object as StatsNotifier

    readonly property double uplink: stats !== null ? stats.uplink : 0
    readonly property double downlink: stats !== null ? stats.downlink : 0
    readonly property double uplinkTotal: stats !== null ? stats.uplinkTotal : 0
    readonly property double downlinkTotal: stats !== null ? stats.downlinkTotal : 0

    GridLayout {
        columns: 3
        columnSpacing: 16
        rowSpacing: 2
        Label { text: qsTrId("stats.trafficLive"); font.weight: Font.Medium }
        Label {
            objectName: "liveUplink"
            text: qsTrId("stats.uplink") + " " + ByteFormatter.speed(section.uplink)
        }
        Label {
            objectName: "liveDownlink"
            text: qsTrId("stats.downlink") + " " + ByteFormatter.speed(section.downlink)
        }
        Label { text: qsTrId("stats.trafficTotal"); font.weight: Font.Medium }
        Label {
            objectName: "totalUplink"
            text: qsTrId("stats.uplink") + " " + ByteFormatter.size(section.uplinkTotal)
        }
        Label {
            objectName: "totalDownlink"
            text: qsTrId("stats.downlink") + " " + ByteFormatter.size(section.downlinkTotal)
        }
    }
    Item { Layout.fillWidth: true }
    Button {
        objectName: "proxiesButton"
        text: qsTrId("proxies.pageTitle")
        onClicked: {
            proxies.open()
            pages.push(pageComponent)
        }
    }

    // The proxies screen over the window; its back button closes it.
    Popup {
        id: proxies
        objectName: "proxiesPopup"
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        closePolicy: Popup.CloseOnEscape
        // Over the window, outside the root view: the application's theme again.
        Material.theme: Material.Light
        Material.primary: Theme.primary
        Material.accent: Theme.primary
        onClosed: pages.pop(null, StackView.Immediate)
        StackView {
            id: pages
            anchors.fill: parent
            initialItem: Item {}
            onDepthChanged: if (depth === 1 && proxies.opened) proxies.close()
        }
    }
    Component {
        id: pageComponent
        ProxiesOverviewPage {}
    }
}
