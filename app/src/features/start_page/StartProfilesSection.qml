import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel

// The start page's profiles: a field for a link or pasted share links with its add buttons,
// then every profile with the active one marked; a click makes a profile active.
ColumnLayout {
    id: section
    objectName: "profilesSection"
    spacing: 8

    Lease { id: addLease; holder: "addProfile" }
    Lease { id: overviewLease; holder: "profilesOverview" }
    readonly property AddProfile adder: addLease.object as AddProfile
    readonly property ProfilesOverviewNotifier overview: overviewLease.object as ProfilesOverviewNotifier
    readonly property bool adding: adder !== null && adder.loading

    function addText(text) {
        if (adder === null || text.trim().length === 0)
            return
        adder.add(text.trim())
    }

    // The field empties once its text became a profile.
    Connections {
        target: section.adder
        function onChanged() {
            if (!section.adder.loading && section.adder.state.hasData)
                input.clear()
        }
    }

    // Reads the clipboard's text.
    TextEdit { id: clipboardReader; visible: false; textFormat: TextEdit.PlainText }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            id: input
            objectName: "profileInput"
            Layout.fillWidth: true
            placeholderText: qsTrId("profile.add.buttonText")
            enabled: !section.adding
            onAccepted: section.addText(text)
        }
        Button {
            objectName: "addProfileButton"
            text: qsTrId("profile.add.shortBtnTxt")
            enabled: !section.adding && input.text.trim().length > 0
            onClicked: section.addText(input.text)
        }
        Button {
            objectName: "addFromClipboardButton"
            text: qsTrId("profile.add.fromClipboard")
            enabled: !section.adding
            onClicked: {
                clipboardReader.clear()
                clipboardReader.paste()
                section.addText(clipboardReader.text)
            }
        }
    }

    RowLayout {
        visible: section.adding
        spacing: 8
        BusyIndicator { running: section.adding; Layout.preferredWidth: 24; Layout.preferredHeight: 24 }
        Label { objectName: "addingProfileLabel"; text: qsTrId("profile.add.addingProfileMsg") }
    }

    Label {
        text: qsTrId("profile.overviewPageTitle")
        font.pixelSize: 18
        font.weight: Font.Medium
    }
    Label {
        objectName: "emptyProfilesLabel"
        visible: section.overview !== null && section.overview.profiles.length === 0
        text: qsTrId("home.emptyProfilesMsg")
        opacity: 0.7
    }
    Repeater {
        model: section.overview !== null ? section.overview.profiles : []
        delegate: ItemDelegate {
            required property var modelData
            objectName: "profileTile"
            readonly property string profileId: modelData.id
            readonly property bool active: modelData.active
            Layout.fillWidth: true
            highlighted: active
            onClicked: if (!active) section.overview.select(profileId)
            contentItem: RowLayout {
                spacing: 12
                Label {
                    text: Icons.checkCircle
                    font.family: Icons.fontFamily
                    font.pixelSize: 20
                    opacity: active ? 1 : 0
                }
                Label {
                    objectName: "profileName"
                    Layout.fillWidth: true
                    text: modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.weight: active ? Font.Medium : Font.Normal
                }
            }
        }
    }
}
