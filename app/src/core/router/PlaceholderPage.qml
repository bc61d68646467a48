import QtQuick
import QtQuick.Controls
import Varcel

// The page of a route whose screen is still to come: its page name, and a back arrow on
// pages opened over another.
Page {
    id: page
    objectName: "placeholderPage"
    property string pageName
    property bool canPop

    header: NestedAppBar {
        title: page.pageName
        showBackButton: page.canPop
    }

    Label {
        objectName: "placeholderName"
        anchors.centerIn: parent
        text: page.pageName
        textFormat: Text.PlainText
        font.pixelSize: 20
    }
}
