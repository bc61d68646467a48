import QtQuick
import QtQuick.Controls
import Varcel.Core
import Varcel.Engine
import Varcel.Shell

// The round connect button. Its row (enabled, accessible name, animation, what a tap does)
// follows the connection and the option guard's requires-reconnect flag. Connecting and
// reconnecting ask first when an experimental feature is on and the notice is not switched
// off; declining a reconnect disconnects. A failed connection shows in an alert. Disabled,
// the button blurs and shrinks to 0.68 of its size.
AbstractButton {
    id: button
    objectName: "connectionButton"

    readonly property ConnectionButtonState row: ConnectionButtonState
    // What runs once the experimental-feature notice is answered.
    property var pendingNotice: null
    readonly property url animationSource: row !== null ? row.animation : ""
    // 0 sharp, 1 blurred; follows `enabled`.
    property real blur: enabled ? 0 : 1

    implicitWidth: 240
    implicitHeight: 240
    enabled: row !== null && row.enabled
    hoverEnabled: false
    focusPolicy: Qt.NoFocus
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: row !== null ? row.label : ""

    scale: enabled ? 1 : 0.68
    Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.InQuart } }
    Behavior on blur { NumberAnimation { duration: 300; easing.type: Easing.InQuart } }

    Lease { id: noticePref; holder: EngineHolders.DisableExperimentalFeatureNotice }

    // Answers true at once unless the notice is due; then the dialog's answer, a dismissal
    // counting as false.
    function showExperimentalNotice(then) {
        const noticeOff = noticePref.object !== null && noticePref.object.value === true
        if (ConfigOptions.hasExperimentalFeatures() && !noticeOff) {
            pendingNotice = then
            notice.open()
            return
        }
        then(true)
    }

    function tap() {
        switch (row.action) {
        case ConnectionButtonState.Connect:
            showExperimentalNotice(function(confirmed) { if (confirmed) button.row.connectNow() })
            break
        case ConnectionButtonState.Reconnect:
            showExperimentalNotice(function(confirmed) {
                if (confirmed)
                    button.row.reconnect()
                else
                    button.row.disconnect()
            })
            break
        case ConnectionButtonState.Disconnect:
            row.disconnect()
            break
        }
    }

    onClicked: tap()

    background: null
    contentItem: Item {
        id: face
        clip: true
        objectName: "connectionFace"
        // The blur: the face drawn at a lower resolution and scaled up smoothly. Only with a
        // hardware scene graph: the software one shows a layer once and then draws the face
        // nothing at all, even after the layer is gone (the shrinking still shows the state).
        layer.enabled: button.blur > 0 && GraphicsInfo.api !== GraphicsInfo.Software
                       && GraphicsInfo.api !== GraphicsInfo.Unknown
        layer.smooth: true
        layer.textureSize: Qt.size(Math.max(1, width / (1 + 5 * button.blur)), Math.max(1, height / (1 + 5 * button.blur)))

        // The animation's box; the 250 by 250 animation is fitted into it, centred.
        Item {
            id: box
            objectName: "connectionAnimationBox"
            anchors.centerIn: parent
            width: button.row !== null ? button.row.animationWidth : 250
            height: 250

            // One player for each of the three animations, made once; the one shown plays. A
            // player whose source changes often stands still under the software scene graph.
            Repeater {
                model: ["qrc:/assets/images/conn/pb_stop.json", "qrc:/assets/images/conn/pd_starting.json",
                        "qrc:/assets/images/conn/pd_running.json"]
                delegate: LottieView {
                    required property string modelData
                    objectName: visible ? "connectionAnimation" : "hiddenConnectionAnimation"
                    anchors.centerIn: parent
                    visible: modelData === button.animationSource.toString()
                    scale: Math.min(box.width, box.height) / 250
                    source: modelData
                }
            }
        }
    }

    ExperimentalFeatureNoticeDialog {
        id: notice
        parent: Overlay.overlay
        onAnswered: function(answer) {
            const then = button.pendingNotice
            button.pendingNotice = null
            if (then)
                then(answer === true)
        }
    }

    CustomAlertDialog {
        id: alert
        objectName: "connectionAlert"
        parent: Overlay.overlay
    }

    Connections {
        target: ConnectionNotifier
        function onFailed(errorType, errorMessage) {
            alert.title = errorMessage.length > 0 ? errorType : ""
            alert.message = errorMessage.length > 0 ? errorMessage : errorType
            alert.open()
        }
    }
}
