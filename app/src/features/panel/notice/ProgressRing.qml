import QtQuick
import QtQuick.Shapes
import Varcel.Core

// A circular progress indicator: the loaded fraction as an arc from the top, clockwise, or,
// while the total is unknown, a quarter arc that spins.
Item {
    id: ring
    // From 0 to 1; below 0 while unknown.
    property real value: -1
    property color color: Theme.primary
    property real lineWidth: 4
    readonly property bool indeterminate: value < 0

    implicitWidth: 40
    implicitHeight: 40
    onIndeterminateChanged: if (!indeterminate) shape.rotation = 0

    Shape {
        id: shape
        anchors.fill: parent
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            running: ring.indeterminate && ring.visible
        }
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
                sweepAngle: ring.indeterminate ? 90 : 360 * Math.min(1, Math.max(0, ring.value))
            }
        }
    }
}
