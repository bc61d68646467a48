import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Shell

// The one new-version dialog, over every page: opened and closed by its handle
// (VersionDialog). Later closes it; Update Now opens the offered address, and an address that
// cannot be opened gives the error toast. A tap outside does not close it.
Dialog {
    id: dialog
    objectName: "newVersionDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    title: qsTrId("appUpdate.dialogTitle")
    // Drawn without the style's elevation layer, which the software renderer leaves out.
    background: Rectangle {
        radius: 4
        color: Material.dialogColor
        border.color: "#1F000000"
    }

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 18
    }

    ColumnLayout {
        spacing: 0
        implicitWidth: 380
        Label {
            Layout.fillWidth: true
            text: qsTrId("appUpdate.updateMsg").arg(qsTrId("general.appTitle"))
            wrapMode: Text.Wrap
        }
        Item { implicitHeight: 8 }
        // Each version line: its label in the small body style, the version in the medium
        // label style.
        component VersionLine: Row {
            id: line
            property string label
            property string value
            property string valueName
            Layout.fillWidth: true
            Label {
                objectName: "versionLabel"
                anchors.baseline: valueText.baseline
                text: line.label + ": "
                textFormat: Text.PlainText
                font.pixelSize: FontSize.SMALL_SIZE
                font.letterSpacing: 0.4
            }
            Label {
                id: valueText
                objectName: line.valueName
                width: Math.max(0, line.width - x)
                text: line.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: FontSize.SMALL_SIZE
                font.weight: Font.Medium
                font.letterSpacing: 0.5
            }
        }
        VersionLine {
            objectName: "currentVersionLine"
            label: qsTrId("appUpdate.currentVersionLbl")
            value: VersionDialog.currentVersion
            valueName: "currentVersionValue"
        }
        VersionLine {
            objectName: "newVersionLine"
            label: qsTrId("appUpdate.newVersionLbl")
            value: VersionDialog.newVersion
            valueName: "newVersionValue"
        }
        ScrollView {
            objectName: "releaseNotes"
            visible: VersionDialog.showReleaseNotes && VersionDialog.releaseNotes.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.preferredHeight: Math.min(notes.implicitHeight, 160)
            Label {
                id: notes
                width: 380
                text: VersionDialog.releaseNotes
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: FontSize.SMALL_SIZE
                color: Material.secondaryTextColor
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "laterButton"
            flat: true
            text: qsTrId("appUpdate.laterBtnTxt")
            onClicked: VersionDialog.later()
        }
        Button {
            objectName: "updateNowButton"
            flat: true
            text: qsTrId("appUpdate.updateNowBtnTxt")
            onClicked: VersionDialog.updateNow()
        }
    }

    function follow() {
        if (VersionDialog.open && !dialog.visible)
            dialog.open()
        else if (!VersionDialog.open && dialog.visible)
            dialog.close()
    }
    Component.onCompleted: follow()
    Connections {
        target: VersionDialog
        function onChanged() { dialog.follow() }
        function onLaunchFailed() { Toasts.showError(qsTrId("request.illegalRequest")) }
    }
}
