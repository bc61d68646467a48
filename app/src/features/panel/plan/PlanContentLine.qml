import QtQuick
import QtQuick.Controls
import Varcel.Core

// One feature line of a plan: a fixed blue icon, a gap of 5 and the line rendered as rich
// text (the panel formats its feature lines), taking the rest of the width.
Item {
    id: line
    property string feature

    implicitHeight: Math.max(icon.implicitHeight, featureText.implicitHeight)

    Label {
        id: icon
        font.family: Icons.fontFamily
        font.pixelSize: 16
        text: Icons.checkCircle
        color: "#1E88E5"
    }
    Label {
        id: featureText
        objectName: "featureText"
        anchors.left: icon.right
        anchors.leftMargin: 5
        anchors.right: parent.right
        text: line.feature
        textFormat: Text.RichText
        wrapMode: Text.Wrap
    }
}
