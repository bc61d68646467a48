import QtQuick
import QtQuick.Controls
import Varcel

// The intro's page until the intro screen comes: its start button completes the intro and
// goes home.
Page {
    id: page
    objectName: "introPlaceholderPage"

    Lease {
        id: introCompleted
        holder: "intro_completed"
    }

    Button {
        objectName: "introStartButton"
        anchors.centerIn: parent
        highlighted: true
        text: qsTrId("intro.start")
        onClicked: {
            if (introCompleted.object)
                introCompleted.object.updateFromVariant(true)
            Router.go("/index")
        }
    }
}
