import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core

// The button of a screen's main action: white on `fill` (the theme's primary colour), darker
// while pressed and lighter while hovered, grey while disabled. The fill is drawn here: the
// style's raised background is a shader effect that the software scene graph leaves out.
// `round` makes it a circle (a floating action button, which does not lighten on hover).
Button {
    id: control
    property bool round: false
    property color fill: Theme.primary

    Material.foreground: enabled ? "white" : Material.hintTextColor
    // A circle inside the same margins on every side.
    leftInset: round ? topInset : 0
    rightInset: round ? bottomInset : 0
    background: Rectangle {
        implicitHeight: 36
        radius: control.round ? width / 2 : 4
        color: !control.enabled ? "#E0E0E0"
             : control.down ? Qt.darker(control.fill, 1.2)
             : control.hovered && !control.round ? Qt.lighter(control.fill, 1.1) : control.fill
    }
}
