import QtQuick
import Varcel

// The navigation shell: the shell's navigator with the child pages. The adaptive scaffold
// with the navigation rail will hold it.
RouterNavigator {
    objectName: "shellNavigator"
    navigator: "shell"
}
