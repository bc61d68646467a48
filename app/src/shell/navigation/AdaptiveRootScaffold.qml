import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel
import Varcel.Shell

// The frame of every signed-in page: the routed page beside a navigation rail that adapts to
// the width. From 840 wide a labelled rail on a white card (the account card at its top, two
// section headers, the rights notice at its bottom); from 600 an icon rail; below 600 no rail,
// but a drawer holding the labelled rail that the edge gesture opens. A press and drag that
// no control takes moves the window. The page slot fades in when the shell first shows; when
// the width crosses a breakpoint the rail going away fades out, the new one fades in and the
// page slot moves to its new place, over one second.
Item {
    id: shell
    objectName: "adaptiveRootScaffold"

    readonly property int transitionDuration: 1000
    // Whether the page slot or a rail is still fading or moving.
    readonly property bool settling: bodyFade.running || bodyMove.running || wideRail.fading || iconRail.fading
    // Set once the first layout is done, so that only later changes of the form animate.
    property bool laidOut: false
    function settle() {
        if (width > 0)
            laidOut = true
    }
    Component.onCompleted: Qt.callLater(settle)
    onWidthChanged: if (!laidOut) Qt.callLater(settle)

    // The routed page.
    default property alias content: body.data

    readonly property int form: width >= 840 ? AdaptiveRootScaffold.Wide : width >= 600 ? AdaptiveRootScaffold.Icons
                                                                                        : AdaptiveRootScaffold.Narrow
    enum Form { Narrow, Icons, Wide }

    readonly property int selectedIndex: Router.currentIndex
    readonly property var entries: [
        { glyph: MenuIcons.HOME, label: qsTrId("menu.home") },
        { glyph: MenuIcons.SUBSCRIPTIONSTORE, label: qsTrId("menu.subscriptionStore") },
        { glyph: MenuIcons.NEWSANDANNOUNCEMENTS, label: qsTrId("menu.newsAndAnnouncements") },
        { glyph: MenuIcons.ODERS, label: qsTrId("userProfile.myOrders") },
        { glyph: MenuIcons.SETTINGS, label: qsTrId("userProfile.personalSettings") },
        { glyph: MenuIcons.CHANGEPASSWORD, label: qsTrId("forgot.changePassword") },
        { glyph: MenuIcons.REFERFRIEND, label: qsTrId("userProfile.referFriend") }
    ]
    readonly property var headers: ({ 0: qsTrId("menu.menu"), 4: qsTrId("menu.personalCenter") })
    // Read again whenever the shell is built anew: a language change or a navigation.
    readonly property string rightsNotice: {
        Router.location
        return "© " + Clock.year() + " " + qsTrId("general.appTitle")
    }

    // Every form of the rail: the drawer closes first, then the entry's page shows (again).
    function select(index) {
        drawer.close()
        Router.switchTab(index)
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // Stands in for a title bar where the window has none; controls keep their own presses.
    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromHandlersOfDifferentType | PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: if (active) WindowNotifier.startDragging()
    }

    Component {
        id: accountCard
        Item {
            implicitHeight: 80
            IdCard {
                x: 10
                y: 20
                width: parent.width - 20
                height: 60
            }
        }
    }

    Component {
        id: rightsNoticeView
        Item {
            implicitHeight: 26
            Label {
                objectName: "rightsNotice"
                anchors.bottom: parent.bottom
                width: parent.width
                height: 26
                text: shell.rightsNotice
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Qt.rgba(0, 0, 0, 0.26)
                font.pixelSize: 12
            }
        }
    }

    Component {
        id: labelledRail
        CustomNavigationRail {
            entries: shell.entries
            headers: shell.headers
            selectedIndex: shell.selectedIndex
            leading: accountCard
            trailing: rightsNoticeView
            onEntrySelected: index => shell.select(index)
        }
    }

    // A rail of one form: it fades in and out as the shell takes and leaves that form.
    component FormPart: Item {
        property bool shown: true
        readonly property bool fading: fade.running
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: shell.laidOut
            NumberAnimation { id: fade; duration: shell.transitionDuration; easing.type: Easing.InOutCubic }
        }
    }

    // A white card with a soft shadow drawn as layered rectangles (the effects' shadows need a
    // hardware scene graph).
    component RailCard: FormPart {
        property alias railLoader: loader
        Repeater {
            model: 4
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(index + 1)
                radius: 10 + index + 1
                color: "transparent"
                border.color: Qt.rgba(0, 0, 0, 0.05 - index * 0.01)
                border.width: 1
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.railBackground
            clip: true
            Loader {
                id: loader
                anchors.fill: parent
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                sourceComponent: labelledRail
            }
        }
    }

    RailCard {
        id: wideRail
        objectName: "wideRail"
        shown: shell.form === AdaptiveRootScaffold.Wide
        railLoader.active: visible
        width: 250
        height: shell.height
    }

    // The toolkit's standard rail at the middle widths: icons only, the selected one on the
    // indicator pill.
    FormPart {
        id: iconRail
        objectName: "iconRail"
        shown: shell.form === AdaptiveRootScaffold.Icons
        x: 8
        y: 8
        width: 72
        height: iconColumn.height
        Column {
            id: iconColumn
            width: parent.width
            spacing: 4
            Repeater {
                model: iconRail.visible ? shell.entries : []
                delegate: AbstractButton {
                    id: iconEntry
                    objectName: "iconRailEntry"
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === shell.selectedIndex
                    width: 72
                    height: 56
                    hoverEnabled: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.selectable: true
                    Accessible.selected: selected
                    onClicked: shell.select(index)
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 56
                        height: 32
                        radius: 16
                        color: iconEntry.selected ? Theme.railIndicator
                                                  : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                                                            iconEntry.pressed ? 0.12 : iconEntry.hovered ? 0.04 : 0)
                    }
                    contentItem: Item {
                        DuotoneIcon {
                            anchors.centerIn: parent
                            glyph: iconEntry.modelData.glyph
                            size: 24
                            color: iconEntry.selected ? Theme.railSelected : Theme.railLabel
                            secondaryOpacity: 0.2
                        }
                    }
                }
            }
        }
    }

    // The page slot. Its page stays inside it: what a page draws past its edges never reaches
    // the rail. The software scene graph draws the wave that a ripple drawn before adds (on
    // hover or press) at the window's corner, outside every clip: a grey disc as wide as the row
    // over the rail and the page's header. Drawn through a layer of its own, the page is drawn
    // whole each time it changes, with its waves where they belong.
    Item {
        id: body
        objectName: "shellBody"
        x: shell.form === AdaptiveRootScaffold.Wide ? wideRail.width + 10
           : shell.form === AdaptiveRootScaffold.Icons ? iconRail.width + 16 : 0
        width: shell.width - x
        height: shell.height
        clip: true
        layer.enabled: GraphicsInfo.api === GraphicsInfo.Software
        NumberAnimation on opacity { id: bodyFade; from: 0; to: 1; duration: shell.transitionDuration }
        Behavior on x {
            enabled: shell.laidOut
            NumberAnimation { id: bodyMove; duration: shell.transitionDuration; easing.type: Easing.InOutCubic }
        }
    }

    // Toasts stack beside the rail, not over its last entries.
    Binding {
        target: Toasts
        property: "leftInset"
        value: body.x
        when: shell.visible
    }
    Component.onDestruction: Toasts.leftInset = 0

    Drawer {
        id: drawer
        objectName: "railDrawer"
        edge: Qt.LeftEdge
        width: Math.min(304, Math.max(1, shell.width * 0.88))
        height: shell.height
        interactive: shell.form === AdaptiveRootScaffold.Narrow
        onInteractiveChanged: if (!interactive) close()
        background: Rectangle { color: Theme.railBackground }
        RailCard {
            objectName: "drawerRail"
            width: Math.min(192, drawer.width)
            height: drawer.height
            railLoader.active: drawer.visible
        }
    }
}
