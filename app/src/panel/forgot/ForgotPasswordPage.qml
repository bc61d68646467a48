import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The password-reset screen, laid out like the sign-up screen: the marketing animation
// covers the window and the reset form lies on the frosted panel at the right, under its
// title bar, whose back arrow opens the sign-in screen.
Item {
    id: page
    objectName: "forgotPage"

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    FrostedLayout {
        id: frosted
        anchors.fill: parent
        namePrefix: "forgot"
        animationSource: "qrc:/assets/images/lottie/vc_digital-marketing.json"
        blurRadius: 100

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 56
            contentWidth: width
            contentHeight: Math.max(height, form.implicitHeight)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ForgotPasswordWidget {
                id: form
                width: parent.width
                height: Math.max(implicitHeight, parent.height)
            }
        }
    }

    CustomAppBar {
        objectName: "forgotAppBar"
        x: frosted.panel.x - 10
        width: frosted.panel.width + 10
        title: qsTrId("forgot.forgotPasswordTitle")
        Material.background: "transparent"
        backAction: function() { Router.pushPage(Routes.login) }
    }
}
