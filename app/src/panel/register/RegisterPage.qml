import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The sign-up screen: the training animation covers the window and the sign-up form lies on
// the frosted panel at the right, under its title bar, whose back arrow opens the sign-in
// screen.
Item {
    id: page
    objectName: "registerPage"

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    FrostedLayout {
        id: frosted
        anchors.fill: parent
        namePrefix: "register"
        animationSource: "qrc:/assets/images/lottie/vc_business-training.json"
        blurRadius: 50

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 56
            contentWidth: width
            contentHeight: Math.max(height, form.implicitHeight)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            RegisterWidget {
                id: form
                width: parent.width
                height: Math.max(implicitHeight, parent.height)
            }
        }
    }

    CustomAppBar {
        objectName: "registerAppBar"
        x: frosted.panel.x - 10
        width: frosted.panel.width + 10
        title: qsTrId("login.registerButtonText")
        Material.background: "transparent"
        backAction: function() { Router.pushPage(Routes.login) }
    }
}
