import QtQuick
import Varcel.Shell

// The plan's traffic bar: a light blue track and, from the left, a fill with a white border
// and a blue-to-red gradient as long as the used share of the traffic.
Item {
    id: bar
    objectName: "customProgressIndicator"
    property real allTraffic: 0
    property real usedTraffic: 0
    readonly property real ratio: HomeFormat.progressRatio(usedTraffic, allTraffic)

    implicitWidth: 420
    implicitHeight: 16

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "#DCEBFB"
    }
    Rectangle {
        objectName: "progressFill"
        x: 1
        y: 1
        width: Math.max(0, bar.width * bar.ratio - 2)
        height: bar.height - 2
        visible: bar.ratio > 0
        radius: height / 2
        border.width: 1.5
        border.color: "white"
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#2F80ED" }
            GradientStop { position: 1; color: "#EB5757" }
        }
    }
}
