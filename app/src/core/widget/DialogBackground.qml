import QtQuick
import QtQuick.Controls.Material

// A dialog's card, flat with a thin edge, drawn alike under both scene graphs (the style raises
// its card with a shader effect).
Rectangle {
    radius: 4
    color: Material.dialogColor
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.12)
}
