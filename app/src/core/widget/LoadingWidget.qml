import QtQuick
import QtQuick.Controls.Material

// A centred wave of five bars in the theme's primary colour, one cycle every 1200 ms.
Item {
    id: loading
    property real size: 50
    property int period: 1200

    implicitWidth: size
    implicitHeight: size

    Row {
        objectName: "loadingWave"
        anchors.centerIn: parent
        width: loading.size
        height: loading.size
        spacing: loading.size / 10

        Repeater {
            model: 5
            Rectangle {
                id: barItem
                required property int index
                objectName: "waveBar" + index
                width: (loading.size - 4 * loading.size / 10) / 5
                height: loading.size
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                color: Material.primaryColor
                transform: Scale {
                    id: stretch
                    origin.y: barItem.height / 2
                    yScale: 0.4
                }
                // Each bar rises and falls in turn, 1/10 of a cycle after its left neighbour.
                SequentialAnimation {
                    running: loading.visible
                    loops: Animation.Infinite
                    PauseAnimation { duration: barItem.index * loading.period / 10 }
                    SequentialAnimation {
                        loops: Animation.Infinite
                        NumberAnimation { target: stretch; property: "yScale"; from: 0.4; to: 1; duration: loading.period / 5; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: stretch; property: "yScale"; from: 1; to: 0.4; duration: loading.period / 5; easing.type: Easing.InOutQuad }
                        PauseAnimation { duration: loading.period * 3 / 5 }
                    }
                }
            }
        }
    }
}
