import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel

// The first page of the window until the navigation shell and the home screen take its
// place: the logo, the language, the connect button, the core's local ports and the
// profiles; the proxy sections join below. It is the context of in-app error notifications
// while shown.
ScrollView {
    id: page
    objectName: "startPage"
    contentWidth: availableWidth
    clip: true

    Component.onCompleted: InAppNotificationController.registerContext(page)
    Component.onDestruction: InAppNotificationController.unregisterContext(page)

    ColumnLayout {
        width: page.availableWidth
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 16
            SvgGenImage {
                objectName: "logo"
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
            }
            Label {
                text: "Varcel"
                font.pixelSize: 28
                font.weight: Font.Medium
            }
            Item { Layout.fillWidth: true }
            LocalePrefTile {
                objectName: "localeTile"
                Layout.preferredWidth: 120
                Layout.preferredHeight: 40
            }
        }

        StartConnectionSection {
            Layout.fillWidth: true
            Layout.margins: 16
        }

        StartTrafficSection {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
        }

        ValuePreferenceWidget {
            objectName: "mixedPortTile"
            Layout.fillWidth: true
            title: qsTrId("config.mixedPort")
            holder: ConfigOptions.mixedPortHolder
        }
        ValuePreferenceWidget {
            objectName: "tproxyPortTile"
            Layout.fillWidth: true
            title: qsTrId("config.tproxyPort")
            holder: ConfigOptions.tproxyPortHolder
        }

        StartProfilesSection {
            Layout.fillWidth: true
            Layout.margins: 16
        }
    }
}
