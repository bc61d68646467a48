import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// One notice in full; everything it shows comes in its location.
Page {
    id: page
    objectName: "noticeDetailsPage"
    property var routeParams: ({})
    background: null

    header: CustomAppBar {
        title: page.routeParams.noticeTitle ?? ""
    }

    NoticeDetailsContent {
        anchors.fill: parent
        noticeTitle: page.routeParams.noticeTitle ?? ""
        content: page.routeParams.noticeContent ?? ""
        image: page.routeParams.noticeImage ?? ""
        publishDate: page.routeParams.publishDate
    }
}
