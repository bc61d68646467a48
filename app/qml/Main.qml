import QtQuick
import Varcel.Core

// What start-up mounts: the root view inside the crash reporter's interaction tracking.
UserInteractionTracker {
    App {
        anchors.fill: parent
    }
}
