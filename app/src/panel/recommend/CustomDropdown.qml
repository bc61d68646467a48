import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A dropdown over a list of texts with its own hint while nothing is chosen; the first item is
// chosen from the start. The hint and the message are the same in every language.
ComboBox {
    id: dropdown
    property var items: []
    readonly property string selected: currentIndex >= 0 ? String(items[currentIndex]) : ""
    property string errorText
    signal changed(string text)

    model: items
    currentIndex: items.length > 0 ? 0 : -1
    displayText: currentIndex >= 0 ? currentText : "选择提现方式"
    Component.onCompleted: if (selected !== "") changed(selected)
    onActivated: {
        errorText = ""
        changed(selected)
    }

    // True when something (not the empty text) is chosen; shows the message otherwise.
    function validate() {
        errorText = selected === "" ? "请选择提现方式" : ""
        return errorText === ""
    }

    Label {
        objectName: "dropdownError"
        visible: dropdown.errorText !== ""
        text: dropdown.errorText
        textFormat: Text.PlainText
        color: "#C62828"
        font.pixelSize: 12
        anchors.top: parent.bottom
        anchors.left: parent.left
    }
}
