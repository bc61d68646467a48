import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Engine
import Varcel.Panel
import Varcel.Shell

// The signed-in user's own settings: the language, the two local proxy ports, the update
// check (general builds only), start at login and logging out. Every item reads and writes a
// holder of its own feature; the page keeps no state.
Page {
    id: page
    objectName: "userSettingPage"

    header: NestedAppBar {
        titleGlyph: MenuIcons.SETTINGS
        title: qsTrId("userProfile.personalSettings")
    }

    // Logging out ends on the sign-in page.
    function handleLogout() { UserSettingActions.logout() }

    // The answers of the update check while the page is shown.
    Connections {
        target: AppUpdateNotifier
        function onAnswered() {
            switch (AppUpdateNotifier.state) {
            case AppUpdateNotifier.Available:
                AppUpdateNotifier.offerInDialog()
                break
            case AppUpdateNotifier.NotAvailable:
                Toasts.showSuccess(qsTrId("appUpdate.notAvailableMsg"))
                break
            case AppUpdateNotifier.Failed:
                Toasts.showError(qsTrId("request.networkRequestException"))
                break
            }
        }
    }
    FailureSource {
        target: AutoStartNotifier
        name: "launchAtLogin"
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            width: parent.width
            spacing: 0

            LocalePrefTile {
                objectName: "languageTile"
                Layout.fillWidth: true
                asListTile: true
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
            ItemDelegate {
                objectName: "checkForUpdateTile"
                visible: AppUpdateNotifier.checksAllowed
                Layout.fillWidth: true
                leftPadding: 16
                rightPadding: 16
                contentItem: RowLayout {
                    spacing: 16
                    Label { font.family: Icons.fontFamily; font.pixelSize: 24; text: Icons.systemUpdate }
                    Label {
                        objectName: "checkForUpdateTitle"
                        Layout.fillWidth: true
                        text: qsTrId("about.checkForUpdate")
                        font.pixelSize: FontSize.LARGE_SIZE
                    }
                    Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        BusyIndicator {
                            objectName: "updateSpinner"
                            anchors.fill: parent
                            padding: 0
                            visible: AppUpdateNotifier.state === AppUpdateNotifier.Checking
                            running: visible
                        }
                        Label {
                            anchors.centerIn: parent
                            visible: AppUpdateNotifier.state !== AppUpdateNotifier.Checking
                            font.family: Icons.fontFamily
                            font.pixelSize: 24
                            text: Icons.chevronRight
                        }
                    }
                }
                onClicked: AppUpdateNotifier.check()
            }
            MenuSeparator {
                Layout.fillWidth: true
                Layout.leftMargin: 50
            }
            SwitchTile {
                objectName: "autoStartSwitch"
                Layout.fillWidth: true
                leftPadding: 16
                text: qsTrId("settings.general.autoStart")
                font.pixelSize: FontSize.LARGE_SIZE
                checked: AutoStartNotifier.enabled
                // The switch shows the service's state: a refused change leaves it as it was.
                onToggled: {
                    const wanted = checked
                    checked = Qt.binding(function () { return AutoStartNotifier.enabled })
                    AutoStartNotifier.setEnabled(wanted)
                }
            }
            ItemDelegate {
                objectName: "logoutTile"
                Layout.fillWidth: true
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Label { font.family: Icons.fontFamily; font.pixelSize: 24; text: Icons.logout }
                    Label { text: qsTrId("userProfile.logout"); font.pixelSize: FontSize.LARGE_SIZE }
                    Item { Layout.fillWidth: true }
                }
                onClicked: page.handleLogout()
            }
        }
    }
}
