import QtQuick
import QtQuick.Controls

// A scrolling grid of cards of different heights in `columns` columns, as a masonry: each
// card, in model order, goes to the column that is shortest so far (the leftmost of equals).
Flickable {
    id: grid
    property var model: []
    property Component delegate
    property int columns: 2
    property real spacing: 4
    readonly property real columnWidth: (width - spacing * (columns - 1)) / columns

    clip: true
    contentWidth: width
    contentHeight: board.height
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    onColumnWidthChanged: Qt.callLater(place)
    onColumnsChanged: Qt.callLater(place)

    // Sets each card's place from the heights of those before it.
    function place() {
        const heights = []
        for (let c = 0; c < columns; ++c)
            heights.push(0)
        for (let i = 0; i < cards.count; ++i) {
            const card = cards.itemAt(i)
            if (card === null)
                continue
            let column = 0
            for (let c = 1; c < columns; ++c) {
                if (heights[c] < heights[column])
                    column = c
            }
            card.x = column * (columnWidth + spacing)
            card.y = heights[column]
            heights[column] += card.height + spacing
        }
        board.height = Math.max(0, Math.max(...heights) - spacing)
    }

    Item {
        id: board
        width: grid.width
        Repeater {
            id: cards
            model: grid.model
            onItemAdded: Qt.callLater(grid.place)
            onItemRemoved: Qt.callLater(grid.place)
            Loader {
                required property int index
                required property var modelData
                readonly property int cardIndex: index
                readonly property var card: modelData
                width: grid.columnWidth
                sourceComponent: grid.delegate
                onHeightChanged: Qt.callLater(grid.place)
            }
        }
    }
}
