import QtQuick
import QtQuick.Controls
import Varcel.Core

// The connect button while there is no active profile to connect with: the first frame of
// the idle animation, still, in a circle of `size`; the label is its accessible name. It always
// looks enabled; what a tap does is the user's of this button (onClicked).
AbstractButton {
    id: button
    objectName: "customConnectionButton"
    property string label
    property int size: 250

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: false
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: label

    background: null
    contentItem: Item {
        clip: true
        LottieView {
            objectName: "customConnectionAnimation"
            anchors.centerIn: parent
            width: 250
            height: 250
            source: "qrc:/assets/images/conn/pb_stop.json"
            playing: false
        }
    }
}
