import QtQuick
import QtQuick.Controls

// A scrolling grid of cards of different heights in `columns` columns: each card goes below
// the one `columns` places before it, so columns keep their own heights.
Flickable {
    id: grid
    property var model: []
    property Component delegate
    property int columns: 2
    property real spacing: 4

    clip: true
    contentWidth: width
    contentHeight: row.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Row {
        id: row
        width: grid.width
        spacing: grid.spacing
        Repeater {
            model: grid.columns
            Column {
                id: column
                required property int index
                width: (grid.width - grid.spacing * (grid.columns - 1)) / grid.columns
                spacing: grid.spacing
                Repeater {
                    model: grid.model
                    Loader {
                        required property int index
                        required property var modelData
                        readonly property int cardIndex: index
                        readonly property var card: modelData
                        active: index % grid.columns === column.index
                        visible: active
                        width: column.width
                        sourceComponent: grid.delegate
                    }
                }
            }
        }
    }
}
