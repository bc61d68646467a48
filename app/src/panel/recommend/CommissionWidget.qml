import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// The commission records in a table, one page at a time, with a pager of its own: rows 40
// high, each cell on one line cut with an ellipsis beyond its width (the account at most 135,
// each amount 45, the date 200), with the whole text as a tooltip. It shows at most 10 rows
// at once and scrolls the rest of a long page.
Pane {
    id: card
    property CommissionListModel source: null
    readonly property var headings: [qsTrId("recommend.account"), qsTrId("recommend.orderAmount"),
                                     qsTrId("recommend.dividendAmount"), qsTrId("recommend.recommendTime")]
    readonly property var shares: [0.34, 0.2, 0.2, 0.26]
    readonly property var cellCaps: [135, 45, 45, 200]

    padding: 16
    Material.elevation: 1
    background: Rectangle { radius: 12; color: card.Material.backgroundColor; border.color: "#E0E0E0" }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            text: qsTrId("recommend.commissionList")
            font.pixelSize: 16
            font.bold: true
        }

        Row {
            id: header
            objectName: "commissionHeader"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            clip: true
            Repeater {
                model: card.headings
                delegate: Rectangle {
                    id: headCell
                    required property int index
                    required property string modelData
                    width: Math.floor(header.width * card.shares[headCell.index])
                    height: 40
                    color: "#F5F5F5"
                    Label {
                        anchors.fill: parent
                        text: headCell.modelData
                        font.bold: true
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: 8
                        elide: Text.ElideRight
                    }
                }
            }
        }

        ListView {
            id: table
            objectName: "commissionTable"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(count, 10) * 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: card.source
            ScrollBar.vertical: ScrollBar {}

            delegate: Row {
                id: rowItem
                required property string account
                required property string orderAmountText
                required property string amountText
                required property string dateText
                readonly property var cells: [account, orderAmountText, amountText, dateText]
                height: 40

                Repeater {
                    model: card.shares.length
                    delegate: Item {
                        id: cellItem
                        required property int index
                        readonly property string display: rowItem.cells[cellItem.index]
                        width: Math.floor(table.width * card.shares[cellItem.index])
                        height: 40
                        Label {
                            objectName: "commissionCell"
                            width: Math.min(parent.width, card.cellCaps[cellItem.index] + leftPadding + rightPadding)
                            height: parent.height
                            text: cellItem.display
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            leftPadding: 8
                            rightPadding: 4
                            HoverHandler { id: hover }
                            ToolTip.text: cellItem.display
                            ToolTip.visible: hover.hovered && cellItem.display !== ""
                            ToolTip.delay: 500
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: "#EEEEEE"
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 4
            BusyIndicator {
                implicitWidth: 28
                implicitHeight: 28
                running: card.source !== null && card.source.loading
                visible: running
            }
            ToolButton {
                objectName: "previousPageButton"
                text: Icons.chevronLeft
                font.family: Icons.fontFamily
                font.pixelSize: 22
                enabled: card.source !== null && card.source.page > 1
                onClicked: card.source.goToPage(card.source.page - 1)
            }
            Label {
                objectName: "pageLabel"
                text: card.source ? String(card.source.page) : ""
                font.pixelSize: 14
            }
            ToolButton {
                objectName: "nextPageButton"
                text: Icons.chevronRight
                font.family: Icons.fontFamily
                font.pixelSize: 22
                enabled: card.source !== null && card.source.hasNext
                onClicked: card.source.goToPage(card.source.page + 1)
            }
        }
    }
}
