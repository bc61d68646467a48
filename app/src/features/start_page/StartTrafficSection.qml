import QtQuick
import QtQuick.Controls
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

    Label {
        objectName: "uploadLabel"
        text: "\u2191 " + ByteFormatter.speed(section.stats !== null ? section.stats.uplink : 0)
              + "  " + ByteFormatter.size(section.stats !== null ? section.stats.uplinkTotal : 0)
    }
    Label {
        objectName: "downloadLabel"
        text: "\u2193 " + ByteFormatter.speed(section.stats !== null ? section.stats.downlink : 0)
              + "  " + ByteFormatter.size(section.stats !== null ? section.stats.downlinkTotal : 0)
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
