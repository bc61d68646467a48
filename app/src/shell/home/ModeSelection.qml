import QtQuick
import QtQuick.Controls
import Varcel.Core
import Varcel.Shell

// The two routing modes, Smart first: "Smart" lets Chinese sites and addresses go direct,
// "Global" sends everything through the proxy. A press stores its region, also when it is the
// current one; while connected the connection's option guard reconnects with the new set.
Row {
    id: selection
    objectName: "modeSelection"
    spacing: 12

    readonly property PreferenceHolder holder: ModeSelectionState.region
    readonly property string current: holder !== null ? holder.value : ""

    component RegionButton: AbstractButton {
        id: regionButton
        required property string region
        required property string label
        required property string glyph
        readonly property bool selected: selection.current === region
        readonly property color tone: selected ? "#1E88E5" : "#8A8F98"

        implicitWidth: Math.max(120, content.implicitWidth + 32)
        implicitHeight: 40
        hoverEnabled: true
        Accessible.name: label
        Accessible.checkable: true
        Accessible.checked: selected
        onClicked: if (selection.holder !== null) selection.holder.updateFromVariant(region)

        background: Rectangle {
            radius: height / 2
            color: regionButton.selected ? "#E8F2FD" : (regionButton.hovered ? "#F3F4F6" : "white")
            border.width: 1.5
            border.color: regionButton.selected ? "#1E88E5" : "#D5D8DD"
        }
        contentItem: Item {
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 6
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: Icons.fontFamily
                    font.pixelSize: 18
                    color: regionButton.tone
                    text: regionButton.glyph
                }
                Label {
                    objectName: "modeLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: regionButton.tone
                    text: regionButton.label
                }
            }
        }
    }

    RegionButton {
        objectName: "modeSmart"
        region: "cn"
        label: qsTrId("mode.smart")
        glyph: Icons.bolt
    }
    RegionButton {
        objectName: "modeGlobal"
        region: "other"
        label: qsTrId("mode.global")
        glyph: Icons.globe
    }
}
