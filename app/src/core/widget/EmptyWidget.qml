import QtQuick

// An empty list: the empty-box animation, 200 by 200, centred and looping.
Item {
    implicitWidth: 200
    implicitHeight: 200

    LottieView {
        objectName: "emptyAnimation"
        anchors.centerIn: parent
        width: 200
        height: 200
        source: "qrc:/assets/images/lottie/empty-box.json"
    }
}
