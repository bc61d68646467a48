import QtQuick
import Varcel.Core

// The navigation shell: the shell's navigator with the child pages inside the adaptive
// scaffold and its navigation rail.
AdaptiveRootScaffold {
    RouterNavigator {
        objectName: "shellNavigator"
        anchors.fill: parent
        navigator: "shell"
    }
}
