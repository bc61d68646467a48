import QtQuick
import QtQuick.Shapes
import QtQuick.Controls.Material

// A two-layer icon of MenuIcons: the secondary layer in the colour at `secondaryOpacity`
// (40 % unless set), the primary layer over it in full.
Item {
    id: icon
    property var glyph: ({ primary: "", secondary: "" })
    property color color: Material.foreground
    property real size: 24
    property real secondaryOpacity: 0.4

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft

        ShapePath {
            objectName: "secondaryLayer"
            strokeColor: "transparent"
            fillColor: Qt.rgba(icon.color.r, icon.color.g, icon.color.b, icon.color.a * icon.secondaryOpacity)
            PathSvg { path: icon.glyph.secondary }
        }
        ShapePath {
            objectName: "primaryLayer"
            strokeColor: "transparent"
            fillColor: icon.color
            PathSvg { path: icon.glyph.primary }
        }
    }
}
