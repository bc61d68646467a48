import QtQuick
import QtQuick.Controls
import Varcel.Core

// The page of a route whose screen is still to come: its page name under a back arrow that
// always leads somewhere: one page back when the page was opened over another, else home
// (which the redirect turns into the sign-in page when nobody is signed in).
Page {
    id: page
    objectName: "placeholderPage"
    property string pageName
    property bool canPop

    header: CustomAppBar {
        title: page.pageName
        backAction: page.canPop ? null : function () { Router.go(Routes.index) }
    }

    Label {
        objectName: "placeholderName"
        anchors.centerIn: parent
        text: page.pageName
        textFormat: Text.PlainText
        font.pixelSize: 20
    }
}
