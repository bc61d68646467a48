import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// The body of a notice's details: its image (when it has one), title, date and the body as
// rich text, each table of it scrolling sideways on its own.
ScrollView {
    id: view
    property string noticeTitle
    property string content
    property string image
    property var publishDate
    readonly property var segments: NoticeHtml.detailsSegments(content)

    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        width: view.availableWidth
        spacing: 8

        Item {
            objectName: "noticeImageArea"
            visible: view.image !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 250 : 0
            clip: true

            NoticeImage {
                id: picture
                objectName: "noticeImage"
                anchors.fill: parent
                source: view.image
            }
            ProgressRing {
                objectName: "noticeImageProgress"
                anchors.centerIn: parent
                visible: picture.status === NoticeImage.Loading
                value: picture.progress
            }
            Label {
                objectName: "noticeImageError"
                anchors.centerIn: parent
                visible: picture.status === NoticeImage.Error
                font.family: Icons.fontFamily
                font.pixelSize: 60
                color: "#F44336"
                text: Icons.errorOutline
            }
        }

        Label {
            objectName: "noticeDetailsTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: view.noticeTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 24
        }
        Label {
            objectName: "noticeDetailsDate"
            Layout.leftMargin: 16
            text: NoticeHtml.dateText(view.publishDate)
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: "#757575"
        }
        MenuSeparator { Layout.fillWidth: true }

        Repeater {
            model: view.segments
            // Made over several frames: each piece of the body is laid out on its own.
            delegate: Loader {
                required property var modelData
                asynchronous: true
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                sourceComponent: modelData.table ? tableBlock : modelData.heading ? headingBlock
                                                                   : modelData.pictures ? picturesBlock : textBlock
                property string html: modelData.html
            }
        }
        Item { Layout.preferredHeight: 16 }
    }

    Component {
        id: textBlock
        Text {
            objectName: "noticeBody"
            width: parent ? parent.width : 0
            text: parent ? parent.html : ""
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            color: "#212121"
            linkColor: Theme.primary
            onLinkActivated: (link) => NoticeHtml.openLink(link)
        }
    }
    Component {
        id: picturesBlock
        // Text with pictures: drawn like a table, which fetches its pictures within their
        // bounds; a Text would load them itself.
        NoticeDocument {
            objectName: "noticePictures"
            width: parent ? parent.width : 0
            height: implicitHeight
            wrapWidth: width
            text: parent ? parent.html : ""
            color: "#212121"
            linkColor: Theme.primary
            onLinkActivated: (link) => NoticeHtml.openLink(link)
            HoverHandler {
                cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }
    Component {
        id: headingBlock
        // An h5 shows at most two lines, with an ellipsis.
        Text {
            objectName: "noticeHeading"
            width: parent ? parent.width : 0
            topPadding: 8
            bottomPadding: 4
            text: parent ? parent.html : ""
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 12
            color: "#212121"
            linkColor: Theme.primary
            onLinkActivated: (link) => NoticeHtml.openLink(link)
        }
    }
    Component {
        id: tableBlock
        Flickable {
            id: tableView
            objectName: "noticeTable"
            readonly property string html: parent ? parent.html : ""
            width: parent ? parent.width : 0
            implicitHeight: tableText.implicitHeight + 10  // room for the scroll bar
            contentWidth: tableText.implicitWidth
            contentHeight: tableText.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
            NoticeDocument {
                id: tableText
                objectName: "noticeTableText"
                width: implicitWidth
                height: implicitHeight
                text: tableView.html
                color: "#212121"
                linkColor: Theme.primary
                onLinkActivated: (link) => NoticeHtml.openLink(link)
                HoverHandler {
                    cursorShape: tableText.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
        }
    }
}
