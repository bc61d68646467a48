import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One member of a group: a bar marks the selected one; the name, the kind (and what a nested
// group selected), and the latency coloured by speed. A tap selects; a long press shows the
// whole name.
ItemDelegate {
    id: tile
    property string name
    property string typeLabel
    property string selectedName  // what a nested group selected, else empty
    property int delay            // 0: not measured; above 65000: failed
    property bool selected: false
    signal chosen()

    readonly property bool dark: Material.theme === Material.Dark

    highlighted: selected
    padding: 0
    background: Rectangle {
        radius: 12
        readonly property color accent: Material.accentColor
        readonly property color ink: Material.foreground
        color: tile.selected ? Qt.rgba(accent.r, accent.g, accent.b, 0.12)
                             : (tile.hovered ? Qt.rgba(ink.r, ink.g, ink.b, 0.05) : "transparent")
    }
    onClicked: tile.chosen()
    // The dialog is made on the first long press: most tiles never need one.
    onPressAndHold: {
        if (!nameDialog.item)
            nameDialog.active = true
        nameDialog.item.open()
    }

    function delayColor(d) {
        if (d < 800)
            return dark ? "#8BC34A" : "#4CAF50"
        if (d < 1500)
            return dark ? "#FF9800" : "#FF6E40"
        return dark ? "#FF5252" : "#F44336"
    }

    contentItem: RowLayout {
        spacing: 4
        Rectangle {
            objectName: "selectionBar"
            Layout.preferredWidth: 6
            Layout.fillHeight: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            radius: 8
            color: tile.selected ? Material.primaryColor : "transparent"
        }
        // 4 between the bar and the texts: the row's spacing.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "proxyName"
                Layout.fillWidth: true
                text: tile.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
            Label {
                objectName: "proxySubtitle"
                Layout.fillWidth: true
                text: tile.selectedName !== "" ? tile.typeLabel + " (" + tile.selectedName + ")" : tile.typeLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                opacity: 0.75
            }
        }
        Label {
            objectName: "proxyDelay"
            visible: tile.delay !== 0
            Layout.rightMargin: 12
            text: tile.delay > 65000 ? "\u00D7" : String(tile.delay)
            color: tile.delayColor(tile.delay)
        }
    }

    Loader {
        id: nameDialog
        active: false
        sourceComponent: Dialog {
            objectName: "proxyNameDialog"
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            standardButtons: Dialog.Close
            TextEdit {
                objectName: "proxyFullName"
                text: tile.name
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                color: Material.foreground
            }
        }
    }
}
