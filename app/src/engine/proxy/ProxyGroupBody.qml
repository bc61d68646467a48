import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Engine

// What the proxies screens show of the running core's first group: its members in columns
// of at least 268 with a button that tests their latency, "No Proxies Available" without
// groups, the short error while not connected, a progress indicator while loading. A failed
// selection shows as an error toast while the body is there.
Item {
    id: body
    required property ProxiesOverviewNotifier holder
    readonly property ProxyMemberModel members: holder !== null ? holder.members : null
    readonly property bool ready: holder !== null && holder.hasGroups
    // A member was tapped.
    signal chosen(string groupTag, string tag)

    FailureSource {
        target: body.holder !== null ? body.holder.selection : null
        name: "proxySelection"
    }

    AsyncStateView {
        anchors.fill: parent
        asyncState: body.holder !== null ? body.holder.state : null
        empty: !body.ready
        loading: loadingBody
        error: failedBody
        emptyView: emptyBody
        content: grid
    }

    Component {
        id: loadingBody
        Flickable { contentHeight: height + 1; SliverLoadingBodyPlaceholder { width: parent.width; height: parent.height } }
    }
    Component {
        id: failedBody
        Flickable {
            contentHeight: height + 1
            SliverErrorBodyPlaceholder { width: parent.width; height: parent.height; text: body.holder.errorType }
        }
    }
    Component {
        id: emptyBody
        Flickable {
            contentHeight: height + 1
            Label {
                objectName: "emptyProxiesLabel"
                anchors.centerIn: parent
                text: qsTrId("proxies.emptyProxiesMsg")
            }
        }
    }
    Component {
        id: grid
        GridView {
            id: view
            objectName: "proxyGrid"
            readonly property int columns: Math.max(1, Math.floor(width / 268))
            cellWidth: width / columns
            cellHeight: 68
            boundsBehavior: Flickable.DragOverBounds
            model: body.members
            delegate: ProxyCell {
                width: view.cellWidth
                height: view.cellHeight
                onChosen: body.chosen(body.members.groupTag, tag)
            }
        }
    }

    PrimaryButton {
        objectName: "testDelayButton"
        visible: body.ready
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56
        round: true
        highlighted: true
        font.family: Icons.fontFamily
        font.pixelSize: 24
        text: Icons.bolt
        ToolTip.visible: hovered
        ToolTip.text: qsTrId("proxies.delayTestTooltip")
        onClicked: body.holder.testDelay(body.members.groupTag)
    }
}
