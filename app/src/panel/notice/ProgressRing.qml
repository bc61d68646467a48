import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import Varcel.Core

// A circular progress indicator: the loaded fraction as an arc from the top, clockwise, or,
// while the total is unknown, the style's spinning ring.
Item {
    id: ring
    // From 0 to 1; below 0 while unknown.
    property real value: -1
    property color color: Theme.primary
    property real lineWidth: 4
    readonly property bool indeterminate: value < 0

    implicitWidth: 40
    implicitHeight: 40

    BusyIndicator {
        anchors.fill: parent
        padding: 0
        visible: ring.indeterminate
        running: ring.indeterminate && ring.visible
        Material.accent: ring.color
    }

    Shape {
        anchors.fill: parent
        visible: !ring.indeterminate
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: (ring.width - ring.lineWidth) / 2
                radiusY: (ring.height - ring.lineWidth) / 2
                startAngle: -90
                sweepAngle: 360 * Math.min(1, Math.max(0, ring.value))
            }
        }
    }
}
