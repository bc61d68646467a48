import QtQuick
import QtQuick.Controls
import Varcel.Core

// The layout of the account screens (sign-in, sign-up, password reset): an animation covers
// the window; over its right-hand 45 % lies a frosted panel holding the screen's form.
// Dragging anywhere outside the controls moves the window: nothing here takes the press, so
// the root view's drag handler sees it. Where the blur cannot draw (the software scene graph,
// or no graphical-effects module) a light veil keeps the form readable.
// The parts are named `<namePrefix>Animation`, `<namePrefix>Panel` and `<namePrefix>Veil`.
Item {
    id: layout
    property string namePrefix: "frosted"
    property url animationSource
    property int blurRadius: 50
    // Children go onto the panel.
    default property alias content: panelContent.data
    readonly property Item panel: panel
    readonly property Item animation: animation

    // The frosted blur: made once the window's graphics are known, drawn only by a
    // hardware scene graph.
    property bool blurMade: false
    property bool blurTried: false
    readonly property int graphicsApi: GraphicsInfo.api
    readonly property bool blurShown: blurMade && graphicsApi !== GraphicsInfo.Software
    onGraphicsApiChanged: makeBlur()

    LottieView {
        id: animation
        objectName: layout.namePrefix + "Animation"
        readonly property real aspect: 860 / 540
        // Scaled to cover the window, centred.
        width: Math.max(layout.width, layout.height * aspect)
        height: Math.max(layout.height, layout.width / aspect)
        anchors.centerIn: parent
        source: layout.animationSource
    }

    Item {
        id: panel
        objectName: layout.namePrefix + "Panel"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: layout.width * 0.45
        clip: true

        Item {
            id: blurSlot
            anchors.fill: parent
        }
        Rectangle {
            objectName: layout.namePrefix + "Veil"
            anchors.fill: parent
            visible: !layout.blurShown
            color: "white"
            opacity: 0.78
            radius: 10
        }
        Item {
            id: panelContent
            anchors.fill: parent
        }
    }

    // The panel behind the form is the animation, blurred. Made here rather than declared:
    // without the graphical-effects module the page still loads.
    function makeBlur() {
        if (blurTried || graphicsApi === GraphicsInfo.Unknown || graphicsApi === GraphicsInfo.Software)
            return
        blurTried = true
        try {
            const blur = Qt.createQmlObject(
                "import QtQuick\n" +
                "import Qt5Compat.GraphicalEffects\n" +
                "FastBlur {\n" +
                "    property Item backdrop\n" +
                "    property rect area\n" +
                "    anchors.fill: parent\n" +
                "    source: ShaderEffectSource { sourceItem: backdrop; sourceRect: area }\n" +
                "}\n", blurSlot, "frostedPanel")
            blur.radius = Qt.binding(function() { return layout.blurRadius })
            blur.backdrop = animation
            blur.area = Qt.binding(function() {
                return Qt.rect(panel.x - animation.x, panel.y - animation.y, panel.width, panel.height)
            })
            layout.blurMade = true
        } catch (error) {
            console.info("the account screen's panel is shown without blur: " + error)
        }
    }

    Component.onCompleted: makeBlur()
}
