import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varcel.Core

// The page of a location that matches no page: the location, and the way home (which the
// redirect turns into the sign-in page when nobody is signed in).
Page {
    id: page
    objectName: "notFoundPage"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            font.family: Icons.fontFamily
            font.pixelSize: 48
            text: Icons.help
            color: Theme.primary
        }
        Label {
            objectName: "notFoundLocation"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Router.location
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Button {
            objectName: "notFoundHomeButton"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: qsTrId("menu.home")
            onClicked: Router.go(Routes.index)
        }
    }
}
