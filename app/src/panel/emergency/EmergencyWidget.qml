import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// The sign-in screen's line that offers the emergency route, and the dialog with its switch.
// The line shows while the route's holder has a value, the build enables the feature and
// this screen's bootstrap could build the route.
Item {
    id: widget
    objectName: "emergencyWidget"

    Lease { id: lease; holder: PanelHolders.Emergency }
    readonly property EmergencyNotifier notifier: lease.object as EmergencyNotifier
    readonly property bool shown: notifier !== null && notifier.offered

    visible: shown
    implicitWidth: shown ? line.implicitWidth : 0
    implicitHeight: shown ? line.implicitHeight : 0

    RowLayout {
        id: line
        anchors.centerIn: parent
        spacing: 0
        Label {
            objectName: "emergencyLineText"
            text: qsTrId("v2b.troubleLoggingIn")
            color: "grey"
        }
        Button {
            objectName: "emergencyLineButton"
            flat: true
            text: qsTrId("v2b.emergencyConnection")
            Material.foreground: Material.primaryColor
            onClicked: dialog.open()
        }
    }

    Dialog {
        id: dialog
        objectName: "emergencyDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        title: qsTrId("v2b.emergencyConnection")

        // The switch starts from the value the route had when the dialog opened.
        onAboutToShow: routeSwitch.checked = widget.notifier !== null && widget.notifier.enabled

        ColumnLayout {
            width: 420
            spacing: 8
            Label {
                objectName: "emergencyDialogText"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTrId("v2b.emergencyConnectionContent")
            }
            SwitchTile {
                id: routeSwitch
                objectName: "emergencySwitch"
                Layout.fillWidth: true
                text: qsTrId("v2b.emergencyConnection")
                onToggled: if (widget.notifier !== null) widget.notifier.switchRoute(checked)
            }
        }

        Connections {
            target: widget.notifier
            function onSwitchFinished(succeeded) {
                if (succeeded)
                    dialog.close()
                else
                    routeSwitch.checked = widget.notifier.enabled
            }
        }
    }
}
