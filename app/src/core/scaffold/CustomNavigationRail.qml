import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core

// The always-extended navigation rail: in one column, the leading view, then each entry with
// the section header that stands before it, then the trailing view in the height left over.
// Entries are full-width rows; the selected one has a blue left border and a light blue fill.
// When the rail is taller than its place it scrolls.
Flickable {
    id: rail
    // [{glyph, label}], in order.
    property var entries: []
    // Entry index -> header text shown before that entry.
    property var headers: ({})
    property int selectedIndex: -1
    property Component leading
    property Component trailing
    // The rail shows its labels while extended; they fade in with the first quarter of the
    // extension (200 ms, ease in and out). A rail made extended starts fully extended.
    property bool extended: true
    property real extension: extended ? 1 : 0
    Behavior on extension {
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }
    signal entrySelected(int index)

    // The accessible label of entry `index`: the toolkit's tab label in the current language.
    function tabLabel(index) {
        Localization.locale
        const position = index + 1
        return Localization.locale === "zhCn" ? "第 " + position + " 个标签，共 " + rail.entries.length + " 个"
                                              : "Tab " + position + " of " + rail.entries.length
    }

    clip: true
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight)
    boundsBehavior: Flickable.StopAtBounds
    // Only a rail taller than its place takes presses, so that a drag elsewhere moves the window.
    interactive: contentHeight > height
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    Column {
        id: column
        width: rail.width
        height: rail.contentHeight

        Item { width: 1; height: 8 }
        Loader {
            id: leadingView
            objectName: "railLeading"
            width: parent.width
            sourceComponent: rail.leading
        }
        Item { width: 1; height: 8 }

        Column {
            id: entryColumn
            width: parent.width
            Repeater {
                model: rail.entries
                delegate: Column {
                    id: slot
                    required property var modelData
                    required property int index
                    width: entryColumn.width

                    Label {
                        objectName: "railHeader"
                        visible: rail.headers[slot.index] !== undefined
                        width: parent.width
                        text: visible ? rail.headers[slot.index] : ""
                        color: "#9E9E9E"
                        font.pixelSize: 16
                        leftPadding: 10
                        topPadding: 15
                        rightPadding: 0
                        bottomPadding: 5
                        horizontalAlignment: Text.AlignLeft
                    }

                    AbstractButton {
                        id: entry
                        objectName: "railEntry"
                        readonly property bool selected: slot.index === rail.selectedIndex
                        readonly property color tint: selected ? Theme.railSelected : Theme.railLabel
                        width: parent.width
                        hoverEnabled: true
                        focusPolicy: Qt.TabFocus
                        leftPadding: selected ? 10 : 15
                        topPadding: 10
                        rightPadding: 10
                        bottomPadding: 10
                        text: slot.modelData.label
                        Accessible.role: Accessible.PageTab
                        Accessible.name: rail.tabLabel(slot.index)
                        Accessible.selectable: true
                        Accessible.selected: selected
                        onClicked: rail.entrySelected(slot.index)

                        background: Item {
                            // Hover and press feedback in the primary colour, pill-shaped.
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 2
                                radius: height / 2
                                color: Theme.primary
                                opacity: entry.pressed ? 0.12 : entry.hovered ? 0.04 : 0
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: entry.selected
                                color: Qt.rgba(0, 0x79 / 255, 0xFB / 255, 0.05)
                                Rectangle {
                                    width: 5
                                    height: parent.height
                                    color: Theme.railSelected
                                }
                            }
                        }
                        contentItem: Row {
                            spacing: 5
                            DuotoneIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: slot.modelData.glyph
                                size: Theme.railIconSize
                                color: entry.tint
                                secondaryOpacity: 0.2
                            }
                            Label {
                                objectName: "railEntryLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                width: entry.availableWidth - Theme.railIconSize - 5
                                text: entry.text
                                opacity: Math.min(1, rail.extension * 4)
                                color: entry.tint
                                font.pixelSize: Theme.railLabelSize
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }

        Loader {
            objectName: "railTrailing"
            width: parent.width
            height: Math.max(implicitHeight, column.height - y)
            sourceComponent: rail.trailing
        }
    }
}
