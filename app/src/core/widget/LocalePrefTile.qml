import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The language chooser: as a list tile (asListTile) or inline, as a globe and the current
// language's name as a link. Either opens the language dialog; a choice, the current
// language included, switches the whole app and is stored.
Item {
    id: tile
    property bool asListTile: false

    implicitWidth: asListTile ? listForm.implicitWidth : inlineForm.implicitWidth
    implicitHeight: asListTile ? listForm.implicitHeight : inlineForm.implicitHeight

    // The dialog is made when first asked for.
    function openDialog() {
        dialogLoader.active = true
        dialogLoader.item.open()
    }

    function currentName() {
        const locales = Localization.supportedLocales
        for (let i = 0; i < locales.length; ++i)
            if (locales[i].locale === Localization.locale)
                return locales[i].name
        return ""
    }

    ItemDelegate {
        id: listForm
        objectName: "localeListTile"
        visible: tile.asListTile
        width: tile.width
        contentItem: RowLayout {
            spacing: 16
            Label { font.family: Icons.fontFamily; font.pixelSize: 24; text: Icons.language }
            // In the size of the other settings rows' titles.
            Label {
                objectName: "localeListName"
                Layout.fillWidth: true
                text: tile.currentName()
                font.pixelSize: FontSize.LARGE_SIZE
            }
        }
        onClicked: tile.openDialog()
    }

    RowLayout {
        id: inlineForm
        visible: !tile.asListTile
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Label {
            font.family: Icons.fontFamily
            font.pixelSize: 20
            color: Material.primaryColor
            text: Icons.globe
        }
        Label {
            objectName: "localeLink"
            text: tile.currentName()
            color: Material.primaryColor
            font.pixelSize: 14
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: tile.openDialog()
            }
        }
    }

    Loader {
        id: dialogLoader
        active: false
        sourceComponent: Dialog {
            id: dialog
            objectName: "localeDialog"
            parent: Overlay.overlay
            anchors.centerIn: parent
            // Over the window's overlay, outside the root view: the theme's colours again.
            Material.accent: Theme.primary
            Material.primary: Theme.primary
            modal: true
            title: qsTrId("settings.general.locale")
            Material.background: tile.asListTile ? undefined : "white"
            Material.elevation: tile.asListTile ? 24 : 0

            Column {
                Repeater {
                    model: Localization.supportedLocales
                    delegate: RadioButton {
                        objectName: "locale_" + modelData.locale
                        text: modelData.name
                        checked: modelData.locale === Localization.locale
                        onClicked: {
                            dialog.close()
                            Localization.changeLocale(modelData.locale)
                        }
                    }
                }
            }
        }
    }
}
