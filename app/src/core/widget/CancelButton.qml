import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The panel forms' secondary button: white, flat, as wide as its place allows, 50 high.
Button {
    implicitWidth: parent ? parent.width : 410
    implicitHeight: 50
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    Material.elevation: 0
    Material.background: "white"
}
