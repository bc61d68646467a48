import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Engine

// The member order of the proxies screens: a menu of the three orders, the current one
// checked; choosing one stores it and the groups follow.
ToolButton {
    objectName: "sortButton"
    font.family: Icons.fontFamily
    font.pixelSize: 22
    text: Icons.sort
    ToolTip.visible: hovered
    ToolTip.text: qsTrId("proxies.sortTooltip")
    onClicked: sortMenu.open()

    Menu {
        id: sortMenu
        objectName: "sortMenu"
        y: parent.height
        Repeater {
            model: ProxiesSortNotifier.options
            MenuItem {
                required property var modelData
                objectName: "sort_" + modelData.name
                height: 48
                text: modelData.label
                checkable: true
                checked: ProxiesSortNotifier.value === modelData.name
                onTriggered: ProxiesSortNotifier.updateByName(modelData.name)
            }
        }
    }
}
