import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core

// One plan of the store: name, headline price, "Buy" and the feature lines; the user's
// current plan carries a "Current" ribbon; the card whose Buy was pressed last is outlined.
Pane {
    id: card
    objectName: "planCard"
    property var plan: ({})
    property bool selected: false
    signal buy()

    readonly property bool current: plan.currentPlanId !== undefined && plan.currentPlanId !== null
                                    && plan.currentPlanId === plan.id
    padding: 12
    // Two children (the lines and the ribbon): the size comes from the lines.
    contentWidth: lines.implicitWidth
    contentHeight: lines.implicitHeight
    background: Rectangle {
        id: frame
        radius: 8
        color: "white"
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? "#1E88E5" : Qt.rgba(0, 0, 0, 0.02)
    }

    Column {
        id: lines
        width: parent.width
        spacing: 8
        Label {
            objectName: "planCardName"
            width: parent.width
            text: card.plan.name || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 20
        }
        Row {
            spacing: 2
            Label {
                objectName: "planPrice"
                text: (card.plan.currencySymbol || "") + (card.plan.headlinePrice || "0.00")
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18
                color: "#1E88E5"
            }
            Label {
                objectName: "planCycle"
                anchors.baseline: parent.children[0].baseline
                text: "/" + (card.plan.headlineCycle || "")
                textFormat: Text.PlainText
                color: "#9E9E9E"
                font.pixelSize: 12
            }
        }
        OkButton {
            objectName: "buyButton"
            width: parent.width
            height: 40
            text: qsTrId("v2b.buy")
            onClicked: card.buy()
        }
        // Each feature line followed by a gap of 5.
        Column {
            objectName: "featureLines"
            width: parent.width
            spacing: 5
            Repeater {
                model: card.plan.features || []
                PlanContentLine {
                    required property var modelData
                    width: parent.width
                    feature: modelData
                }
            }
        }
    }

    // Inside the card's outline, so that the band ends on the card and not over its edge.
    CornerRibbon {
        objectName: "currentRibbon"
        visible: card.current
        anchors.topMargin: frame.border.width - card.topPadding
        anchors.rightMargin: frame.border.width - card.rightPadding
        text: qsTrId("subscriptionStore.current")
    }
}
