import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel

// What the window shows while start-up checks the stored sign-in (the panel, or the keyring
// asking for its password, may take a while), saying what it waits for once that lasts; the
// root view takes its place once start-up is over.
Rectangle {
    objectName: "startupView"
    color: Theme.scaffoldBackground
    Material.theme: Material.Light
    Material.accent: Theme.primary

    BusyIndicator {
        id: indicator
        objectName: "startupIndicator"
        anchors.centerIn: parent
        running: true
    }

    // What start-up waits for, once the wait has lasted a few seconds.
    Label {
        objectName: "startupWaitingText"
        anchors.top: indicator.bottom
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 48)
        visible: text.length > 0
        text: StartupProgress.waitingText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: "#757575"
        font.pixelSize: 14
    }
}
