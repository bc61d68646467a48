import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// A list row with a switch at its end. The style's knob is raised by a shader effect that the
// software scene graph leaves out (the knob vanished there): here the knob lies flat with a
// thin edge, the same under both scene graphs.
SwitchDelegate {
    id: control

    indicator: SwitchIndicator {
        x: control.text ? (control.mirrored ? control.leftPadding : control.width - width - control.rightPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        control: control
        Material.elevation: 0
        handle.border.width: 1
        handle.border.color: Qt.rgba(0, 0, 0, 0.12)
    }
}
