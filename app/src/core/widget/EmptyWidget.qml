import QtQuick
import Qt.labs.lottieqt

// An empty list: the empty-box animation, 200 by 200, centred and looping.
Item {
    implicitWidth: 200
    implicitHeight: 200

    LottieAnimation {
        objectName: "emptyAnimation"
        anchors.centerIn: parent
        width: 200
        height: 200
        source: "qrc:/assets/images/lottie/empty-box.json"
        loops: LottieAnimation.Infinite
        autoPlay: true
    }
}
