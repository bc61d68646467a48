import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The title bar of the panel pages: flat, in the page's own colour, the title at the start
// on one line (cut with an ellipsis) and no actions. The leading view is the given one or a
// back arrow that runs backAction, or else closes the current page of the nearest StackView
// (through the router for its pages, so that the router's record follows).
ToolBar {
    id: bar
    property string title
    property Component leading: null
    property var backAction: null

    implicitHeight: 56
    Material.elevation: 0
    Material.background: Material.backgroundColor
    z: 1

    function back() {
        if (typeof bar.backAction === "function") {
            bar.backAction()
            return
        }
        for (let item = bar; item; item = item.parent) {
            const view = item.StackView.view
            if (view) {
                if (view.routerNavigator === true)
                    Router.pop()
                else
                    view.pop()
                return
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        spacing: 0
        opacity: 0.6

        Loader {
            objectName: "appBarLeading"
            Layout.alignment: Qt.AlignVCenter
            sourceComponent: bar.leading ? bar.leading : backButton
        }
        Label {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            text: bar.title
            textFormat: Text.PlainText
            font.pixelSize: 20
            maximumLineCount: 1
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    Component {
        id: backButton
        ToolButton {
            objectName: "backButton"
            font.family: Icons.fontFamily
            font.pixelSize: 24
            text: Icons.arrowBack
            onClicked: bar.back()
        }
    }
}
