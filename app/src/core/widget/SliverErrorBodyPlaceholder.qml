import QtQuick
import QtQuick.Controls

// Fills the rest of a list with a centred column: the icon when given, a 16 gap, the text.
Item {
    id: placeholder
    property string text
    property url icon

    implicitWidth: parent ? parent.width : 0
    implicitHeight: Math.max(column.implicitHeight + 32, parent ? parent.height : 0)

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(placeholder.width - 32, implicitWidth)
        spacing: 16

        Image {
            objectName: "errorIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: placeholder.icon.toString() !== ""
            source: placeholder.icon
            sourceSize: Qt.size(48, 48)
        }
        Label {
            objectName: "errorText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
