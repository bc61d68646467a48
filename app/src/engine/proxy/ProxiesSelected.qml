import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Engine

// The home screen's button naming the outbound in use: the selected member of the running
// core's first group, else "Not Connected". Pressing it opens "Choose Network".
AbstractButton {
    id: button
    objectName: "proxiesSelected"

    Lease { id: lease; holder: EngineHolders.ProxiesOverview }
    readonly property ProxiesOverviewNotifier holder: lease.object as ProxiesOverviewNotifier
    readonly property string label: {
        if (holder === null || !holder.hasGroups || holder.members.selectedName === "")
            return qsTrId("v2b.notConnected")
        return holder.members.selectedName
    }

    implicitWidth: 410
    implicitHeight: 38
    hoverEnabled: true
    Accessible.name: label
    onClicked: Router.pushPage(Routes.proxiesPage)

    background: Rectangle {
        radius: 8
        color: "#E3F2FD"
    }
    contentItem: Item {
        Label {
            objectName: "selectedProxyName"
            anchors.fill: parent
            anchors.leftMargin: 32
            anchors.rightMargin: 32
            text: button.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "#1565C0"
        }
        Label {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            font.family: Icons.fontFamily
            font.pixelSize: 18
            text: Icons.arrowForward
            color: "#1565C0"
        }
    }
}
