import QtQuick

// A row of traffic figures in the given order, 10 apart. A figure is {data, label, totalSvg,
// totalSvgBgColor}: a white card of at least 130 by 25 with the icon on its light tile, the
// caption above the value.
Row {
    id: row
    objectName: "statCard"
    property var figures: []
    spacing: 10

    component FlowStatsCard: Rectangle {
        id: figureCard
        objectName: "figureCard"
        required property var figure
        // The texts' natural width within 71..120; longer ones are cut.
        readonly property int textWidth: Math.min(Math.max(Math.ceil(captionMetrics.advanceWidth) + 1,
                                                           Math.ceil(valueMetrics.advanceWidth) + 1, 71), 120)
        width: Math.max(130, content.implicitWidth + 16)
        height: Math.max(25, content.implicitHeight + 16)
        radius: 10
        color: "white"
        border.color: "#ECEEF2"

        TextMetrics { id: captionMetrics; font: caption.font; text: caption.text }
        TextMetrics { id: valueMetrics; font: value.font; text: value.text }

        Row {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            spacing: 8
            Rectangle {
                width: 35
                height: 35
                radius: 8
                color: figureCard.figure.totalSvgBgColor
                Image {
                    anchors.centerIn: parent
                    width: 15
                    height: 15
                    sourceSize: Qt.size(30, 30)
                    source: figureCard.figure.totalSvg
                    smooth: true
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    id: caption
                    objectName: "figureCaption"
                    width: figureCard.textWidth
                    text: figureCard.figure.label
                    textFormat: Text.PlainText
                    color: "#8A8F98"
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
                Text {
                    id: value
                    objectName: "figureValue"
                    width: figureCard.textWidth
                    text: figureCard.figure.data
                    textFormat: Text.PlainText
                    color: "#1F2329"
                    font.pixelSize: 10
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
        }
    }

    Repeater {
        model: row.figures.length
        delegate: FlowStatsCard {
            required property int index
            figure: row.figures[index]
        }
    }
}
