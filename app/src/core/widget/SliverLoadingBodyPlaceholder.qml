import QtQuick
import QtQuick.Controls

// Fills the rest of a list with a centred progress indicator.
Item {
    implicitWidth: parent ? parent.width : 0
    implicitHeight: Math.max(busy.implicitHeight + 32, parent ? parent.height : 0)

    BusyIndicator {
        id: busy
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: true
    }
}
