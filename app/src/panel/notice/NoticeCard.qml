import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// One notice: its first tag and title, two lines of its body, its date; tapping it anywhere
// but on a link opens the details.
Rectangle {
    id: card
    objectName: "noticeCard"
    property string noticeTitle
    property string excerpt
    property string date
    property string firstTag
    signal tapped()

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: "white"
    border.color: "#1F000000"

    // A soft shadow under the card.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: parent.radius
        color: "#14000000"
    }

    // Under the texts: a tap on a link is the link's, anywhere else the card's.
    MouseArea {
        objectName: "noticeCardArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Rectangle {
                objectName: "noticeTag"
                visible: card.firstTag !== ""
                radius: 6
                color: Qt.lighter(Theme.primary, 1.8)
                implicitHeight: tagLabel.implicitHeight + 6
                implicitWidth: Math.min(tagLabel.implicitWidth + 16, 120)
                Label {
                    id: tagLabel
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: Text.AlignVCenter
                    text: card.firstTag
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    color: Theme.primary
                }
            }
            Label {
                objectName: "noticeTitle"
                Layout.fillWidth: true
                text: card.noticeTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 18
                font.bold: true
                color: "#212121"
            }
        }

        Label {
            id: excerptLabel
            objectName: "noticeExcerpt"
            Layout.fillWidth: true
            text: card.excerpt
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: "#424242"
            linkColor: Theme.primary
            onLinkActivated: (link) => NoticeHtml.openLink(link)
            HoverHandler {
                cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }

        Label {
            objectName: "noticeDate"
            Layout.alignment: Qt.AlignRight
            visible: card.date !== ""
            text: card.date
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#757575"
        }
    }
}
