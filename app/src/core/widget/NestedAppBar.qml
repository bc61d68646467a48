import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The app bar of inner pages: pinned above the scrolling content, flat in the page's own
// colour, the title at the start and the actions at the end. With showBackButton a back
// arrow closes the current page of the nearest StackView (through the router for its pages);
// without it the bar leaves the automatic choice: the back arrow when the page lies over
// another page of its StackView, nothing on the first one.
ToolBar {
    id: bar
    property string title
    property bool showBackButton: false
    // A MenuIcons glyph before the title, 10 points from it; none by default.
    property var titleGlyph: null
    default property alias actions: actionRow.data
    // The automatic leading control: the page can go back. Read again once the bar is in its
    // window, when its place in the StackView is known.
    readonly property bool canGoBack: {
        bar.Window.window
        for (let item = bar; item; item = item.parent) {
            if (item.StackView.view)
                return item.StackView.index > 0
        }
        return false
    }
    readonly property bool backShown: showBackButton || canGoBack

    implicitHeight: 56
    Material.elevation: 0
    Material.background: Material.backgroundColor
    z: 1

    // Closes the page of the nearest StackView holding this bar.
    function back() {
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
        anchors.leftMargin: bar.backShown ? 4 : 16
        anchors.rightMargin: 8
        spacing: 4

        ToolButton {
            objectName: "backButton"
            visible: bar.backShown
            font.family: Icons.fontFamily
            font.pixelSize: 24
            text: Icons.arrowBack
            onClicked: bar.back()
        }
        DuotoneIcon {
            visible: bar.titleGlyph !== null
            glyph: bar.titleGlyph !== null ? bar.titleGlyph : ({ primary: "", secondary: "" })
            Layout.rightMargin: 6
        }
        Label {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            text: bar.title
            textFormat: Text.PlainText
            font.pixelSize: 20
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        Row {
            id: actionRow
            spacing: 4
        }
    }
}
