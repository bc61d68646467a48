import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel.Core

// A settings row showing one option's title and current value; a tap edits the value in the
// value-entry dialog. A confirmed value is written through the option's holder, which stores
// it only when the option's own check accepts it; RESET restores the default.
ItemDelegate {
    id: tile
    property string title
    property var holder            // the option's preference holder: value, updateFromVariant(), reset()
    property var parser: function (text) { const n = parseInt(text, 10); return isNaN(n) ? undefined : n }
    property var validator: function (text) { return Validators.isPort(text) }
    property bool digitsOnly: true

    leftPadding: 16
    rightPadding: 16

    contentItem: ColumnLayout {
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: tile.title
            font.pixelSize: FontSize.LARGE_SIZE
        }
        Label {
            objectName: "preferenceValue"
            Layout.fillWidth: true
            text: tile.holder ? String(tile.holder.value) : ""
            textFormat: Text.PlainText
            opacity: 0.7
        }
    }

    // The dialog is made on the first tap: a page of tiles loads without one per tile.
    onClicked: {
        dialogLoader.active = true
        dialogLoader.item.open()
    }

    Loader {
        id: dialogLoader
        active: false
        sourceComponent: SettingsInputDialog {
            objectName: "preferenceDialog"
            title: tile.title
            initialValue: tile.holder ? tile.holder.value : undefined
            parser: tile.parser
            validator: tile.validator
            digitsOnly: tile.digitsOnly
            resetAction: function () { if (tile.holder) tile.holder.reset() }
            onDone: function (value) {
                if (value !== undefined && tile.holder)
                    tile.holder.updateFromVariant(value)
            }
        }
    }
}
