import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel.Core
import Varcel.Engine

// Warns before connecting with TUN mode or another experimental feature. `answered` carries
// true for "Connect", false for cancel and undefined when the dialog is dismissed otherwise.
Dialog {
    id: dialog
    objectName: "experimentalNoticeDialog"
    signal answered(var answer)
    property var answer: undefined

    Lease { id: disabledPref; holder: EngineHolders.DisableExperimentalFeatureNotice }

    anchors.centerIn: parent
    modal: true
    title: qsTrId("connection.experimentalNotice")

    onAboutToShow: answer = undefined
    onClosed: answered(answer)

    ScrollView {
        implicitWidth: 468
        implicitHeight: Math.min(content.implicitHeight, 360)
        ColumnLayout {
            id: content
            width: 468
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: qsTrId("connection.experimentalNoticeMsg")
                wrapMode: Text.Wrap
            }
            CheckDelegate {
                objectName: "disableNoticeCheck"
                Layout.fillWidth: true
                padding: 4
                text: qsTrId("connection.disableExperimentalNotice")
                checked: disabledPref.object !== null && disabledPref.object.value === true
                onToggled: if (disabledPref.object !== null) disabledPref.object.updateFromVariant(checked === true)
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "noticeCancelButton"
            flat: true
            text: qsTranslate("QPlatformTheme", "Cancel").toUpperCase()
            onClicked: { dialog.answer = false; dialog.close() }
        }
        Button {
            objectName: "noticeConnectButton"
            flat: true
            text: qsTrId("connection.connectAnyWay").toUpperCase()
            onClicked: { dialog.answer = true; dialog.close() }
        }
    }
}
