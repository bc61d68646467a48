import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt.labs.lottieqt
import Varcel

// The sign-in screen: the meeting animation fills the window; over its right-hand 45 % lies
// a frosted panel with the sign-in form and, at its bottom, the emergency line; the language
// chooser sits at the top right. Dragging anywhere outside the controls moves the window.
// Where the blur cannot draw (the software scene graph, or no graphical-effects module) a
// light veil keeps the form readable. Its dialogs show English OK and Cancel whatever the
// language.
Item {
    id: page
    objectName: "loginPage"

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    // The bootstrap holder: leasing it starts the remote bootstrap (each time the screen is
    // shown); each failure offers a retry.
    Lease { id: domainLease; holder: "domainNotifier" }
    property QtObject domainNotifier: domainLease.object
    Connections {
        target: page.domainNotifier
        ignoreUnknownSignals: true
        function onFailed() { page.showBootstrapRetry() }
    }

    // The bootstrap failed: ask whether to fetch it again (OK runs it again; Cancel leaves
    // the form as it is).
    function showBootstrapRetry() {
        if (retryDialog.opened)
            return
        retryDialog.answer = false
        retryDialog.open()
    }

    // The frosted blur: made once the window's graphics are known, drawn only by a
    // hardware scene graph.
    property bool blurMade: false
    property bool blurTried: false
    readonly property int graphicsApi: GraphicsInfo.api
    readonly property bool blurShown: blurMade && graphicsApi !== GraphicsInfo.Software
    onGraphicsApiChanged: makeBlur()

    DragHandler {
        target: null
        // Text fields keep their own presses and selections.
        grabPermissions: PointerHandler.CanTakeOverFromHandlersOfDifferentType | PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: if (active) WindowController.startDragging()
    }

    LottieAnimation {
        id: animation
        objectName: "loginAnimation"
        readonly property real aspect: 860 / 540
        // Scaled to cover the window, centred.
        width: Math.max(page.width, page.height * aspect)
        height: Math.max(page.height, page.width / aspect)
        anchors.centerIn: parent
        source: "qrc:/assets/images/lottie/vc_business-meeting.json"
        loops: LottieAnimation.Infinite
        autoPlay: true
    }

    Item {
        id: panel
        objectName: "loginPanel"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: page.width * 0.45
        clip: true

        Item {
            id: blurSlot
            anchors.fill: parent
        }
        Rectangle {
            objectName: "loginVeil"
            anchors.fill: parent
            visible: !page.blurShown
            color: "white"
            opacity: 0.78
        }

        LoginWidget {
            id: form
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -emergencySlot.height / 2
        }

        // The emergency line across the panel's width at its bottom.
        EmergencyWidget {
            id: emergencySlot
            objectName: "emergencySlot"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    LocalePrefTile {
        objectName: "localeTile"
        width: 120
        height: 40
        anchors.top: parent.top
        anchors.topMargin: 15
        anchors.right: parent.right
        anchors.rightMargin: 10
    }

    ConfirmationDialog {
        id: retryDialog
        objectName: "bootstrapRetryDialog"
        parent: Overlay.overlay
        title: qsTrId("v2b.prompt")
        message: qsTrId("request.illegalRequest")
        okText: "OK"
        cancelText: "Cancel"
        onClosed: {
            if (answer && page.domainNotifier)
                page.domainNotifier.fetch()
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
                "    radius: 50\n" +
                "    source: ShaderEffectSource { sourceItem: backdrop; sourceRect: area }\n" +
                "}\n", blurSlot, "frostedPanel")
            blur.backdrop = animation
            blur.area = Qt.binding(function() {
                return Qt.rect(panel.x - animation.x, panel.y - animation.y, panel.width, panel.height)
            })
            page.blurMade = true
        } catch (error) {
            console.info("the sign-in panel is shown without blur: " + error)
        }
    }

    Component.onCompleted: makeBlur()
}
