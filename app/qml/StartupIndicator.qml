import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core

// What the window shows while start-up checks the stored sign-in (the panel, or the keyring
// asking for its password, may take a while); the root view takes its place once start-up is
// over.
Rectangle {
    objectName: "startupView"
    color: Theme.scaffoldBackground
    Material.theme: Material.Light
    Material.accent: Theme.primary

    BusyIndicator {
        objectName: "startupIndicator"
        anchors.centerIn: parent
        running: true
    }
}
