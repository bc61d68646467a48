import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// One offered period as a pill: its name and per-month price, then its total and the
// per-month unit; neither per-month text for the one-time and traffic-reset periods.
AbstractButton {
    id: card
    objectName: "priceCard"
    property var entry: ({})
    property bool selected: false
    signal tapped()
    onClicked: tapped()

    readonly property bool perMonth: entry.period !== "onetime_price" && entry.period !== "reset_price"
    padding: 12
    background: Rectangle {
        radius: height / 2
        color: "white"
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? "#1E88E5" : "#E0E0E0"
        // Raised when selected.
        Rectangle {
            z: -1
            visible: card.selected
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: parent.radius
            color: "#33000000"
        }
    }

    contentItem: Column {
        width: card.availableWidth
        spacing: 2
        Item {
            width: parent.width
            height: Math.max(cycle.implicitHeight, monthPrice.implicitHeight)
            Label {
                id: cycle
                objectName: "cycleName"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: card.entry.cycleName || "--"
                textFormat: Text.PlainText
                font.bold: true
                color: card.selected ? "black" : Material.foreground
            }
            Label {
                id: monthPrice
                objectName: "monthPriceText"
                visible: card.perMonth
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.entry.monthPriceText || ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18
                color: card.selected ? "black" : Material.foreground
            }
        }
        Item {
            width: parent.width
            height: total.implicitHeight
            Label {
                id: total
                objectName: "priceText"
                anchors.left: parent.left
                text: card.entry.priceText || ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#9E9E9E"
            }
            Label {
                objectName: "monthUnit"
                visible: card.perMonth
                anchors.right: parent.right
                text: (card.entry.currencySymbol || "") + "/" + qsTrId("subscriptionStore.month")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#9E9E9E"
            }
        }
    }
}
