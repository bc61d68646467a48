import QtQuick
import QtQuick.Controls
import Varcel.Core

// The picker of the allowed e-mail suffixes: it shows the first one at first, and reports
// each suffix chosen afterwards.
ComboBox {
    id: picker
    objectName: "suffixDropdown"
    property var suffixes: []
    readonly property string selected: currentIndex >= 0 && currentIndex < suffixes.length ? suffixes[currentIndex] : ""
    signal suffixChosen(string suffix)

    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    model: suffixes
    onActivated: (index) => picker.suffixChosen(picker.suffixes[index])
    background: Rectangle {
        color: "transparent"
        radius: 4
        border.color: picker.activeFocus ? Theme.primary : "#9E9E9E"
        border.width: picker.activeFocus ? 2 : 1
    }
}
