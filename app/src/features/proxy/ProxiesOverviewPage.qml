import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel

// The members of the running core's first group: choose the one it uses, test latencies,
// choose the order.
Page {
    id: page
    objectName: "proxiesOverviewPage"

    Lease { id: lease; holder: "proxiesOverview" }
    readonly property ProxiesOverviewNotifier holder: lease.object as ProxiesOverviewNotifier
    readonly property ProxyMemberModel members: holder !== null ? holder.members : null
    readonly property bool ready: holder !== null && holder.hasGroups

    Connections {
        target: page.holder !== null ? page.holder.selection : null
        function onFailed(errorType, errorMessage) { Toasts.showError(errorType) }
    }

    header: NestedAppBar {
        title: qsTrId("proxies.pageTitle")
        showBackButton: true
        ToolButton {
            objectName: "sortButton"
            font.family: Icons.fontFamily
            font.pixelSize: 22
            text: Icons.sort
            ToolTip.visible: hovered
            ToolTip.text: qsTrId("proxies.sortTooltip")
            onClicked: sortMenu.open()
            Menu {
                id: sortMenu
                objectName: "sortMenu"
                y: parent.height
                Repeater {
                    model: ProxiesSortNotifier.options
                    MenuItem {
                        required property var modelData
                        objectName: "sort_" + modelData.name
                        height: 48
                        text: modelData.label
                        checkable: true
                        checked: ProxiesSortNotifier.value === modelData.name
                        onTriggered: ProxiesSortNotifier.updateByName(modelData.name)
                    }
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: {
            if (page.holder === null || page.holder.state.loading)
                return loading
            if (page.holder.state.hasError)
                return failed
            return page.ready ? grid : empty
        }
    }

    Component {
        id: loading
        Flickable { contentHeight: height + 1; SliverLoadingBodyPlaceholder { width: parent.width; height: parent.height } }
    }
    Component {
        id: failed
        Flickable {
            contentHeight: height + 1
            SliverErrorBodyPlaceholder { width: parent.width; height: parent.height; text: page.holder.errorText }
        }
    }
    Component {
        id: empty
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
            model: page.members
            delegate: Item {
                id: cell
                required property string tag
                required property string name
                required property string typeLabel
                required property string selectedName
                required property var delay
                required property bool selected
                width: view.cellWidth
                height: view.cellHeight
                ProxyTile {
                    objectName: "proxyTile"
                    anchors.fill: parent
                    anchors.margins: 2
                    member: ({tag: cell.tag, name: cell.name, typeLabel: cell.typeLabel,
                              selectedName: cell.selectedName, delay: Number(cell.delay)})
                    selected: cell.selected
                    onChosen: page.holder.select(page.members.groupTag, cell.tag)
                }
            }
        }
    }

    RoundButton {
        objectName: "testDelayButton"
        visible: page.ready
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56
        highlighted: true
        font.family: Icons.fontFamily
        font.pixelSize: 24
        text: Icons.bolt
        Material.foreground: "white"
        // Drawn here: the style's elevated background is a shader effect, which the software
        // renderer leaves out.
        background: Rectangle {
            radius: width / 2
            color: parent.down ? Qt.darker(Theme.primary, 1.2) : Theme.primary
        }
        ToolTip.visible: hovered
        ToolTip.text: qsTrId("proxies.delayTestTooltip")
        onClicked: page.holder.testDelay(page.members.groupTag)
    }
}
