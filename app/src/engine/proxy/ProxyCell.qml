import QtQuick

// A cell of the proxies grid: the member's roles as the grid's model gives them, and its tile
// 2 in from the cell's edges. Each of the tile's texts follows only the roles it shows, so a
// new latency or a new order updates only what changed.
Item {
    id: cell
    required property string tag
    required property string name
    required property string typeLabel
    required property string selectedName
    required property var delay
    required property bool selected
    // The tile was tapped.
    signal chosen()

    ProxyTile {
        objectName: "proxyTile"
        anchors.fill: parent
        anchors.margins: 2
        name: cell.name
        typeLabel: cell.typeLabel
        selectedName: cell.selectedName
        delay: Number(cell.delay)
        selected: cell.selected
        onChosen: cell.chosen()
    }
}
