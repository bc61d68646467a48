import QtQuick
import QtQuick.Controls
import Varcel.Core

// One feature line of a plan: a fixed blue icon, a gap of 5 and the line's formatted text
// (already sanitised: links and inline emphasis, never a picture), taking the rest of the
// width; a long line stops after a few lines with an ellipsis.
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
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
    }
}
