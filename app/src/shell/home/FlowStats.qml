import QtQuick
import Varcel.Core
import Varcel.Engine

// The traffic card: downloaded so far, the download rate and the active proxy's latency, in
// one centred row. Zeros while the statistics have no data, "0 ms" and "Not Connected" while
// the active proxy has none or is untested.
Item {
    id: card
    objectName: "flowStats"

    Lease { id: statsLease; holder: EngineHolders.Stats }
    Lease { id: activeLease; holder: EngineHolders.ActiveProxy }
    readonly property StatsNotifier stats: statsLease.object as StatsNotifier
    readonly property ActiveProxyNotifier activeProxy: activeLease.object as ActiveProxyNotifier

    readonly property bool hasStats: stats !== null && stats.state.hasData
    readonly property double downlinkTotal: hasStats ? stats.downlinkTotal : 0
    readonly property double downlink: hasStats ? stats.downlink : 0
    readonly property bool hasProxy: activeProxy !== null && activeProxy.state.hasData
    readonly property double delay: hasProxy ? activeProxy.delay : 0

    // The latency figure's value and caption; 65000 ms is still a delay, above it a time-out.
    function latency(delay) {
        if (delay <= 0)
            return { data: "0 ms", label: qsTrId("v2b.notConnected") }
        if (delay > 65000)
            return { data: qsTrId("general.timeout"), label: qsTrId("proxies.delaySemantics.testing") }
        return { data: delay + " ms", label: qsTrId("proxies.delaySemantics.testing") }
    }
    readonly property var latencyFigure: latency(delay)

    implicitWidth: figures.implicitWidth
    implicitHeight: figures.implicitHeight

    StatCard {
        id: figures
        anchors.horizontalCenter: parent.horizontalCenter
        figures: [
            { data: ByteFormatter.size(card.downlinkTotal), label: qsTrId("v2b.download"),
              totalSvg: "qrc:/assets/images/data/total_data_download.svg", totalSvgBgColor: "#E3F0FD" },
            { data: ByteFormatter.speed(card.downlink), label: qsTrId("v2b.download"),
              totalSvg: "qrc:/assets/images/data/speed_download.svg", totalSvgBgColor: "#E6F4E7" },
            { data: card.latencyFigure.data, label: card.latencyFigure.label,
              totalSvg: "qrc:/assets/images/data/signal.svg", totalSvgBgColor: "#FFF1E0" }
        ]
    }
}
