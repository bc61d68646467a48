import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// The panel's notices as cards, fetched each time the page is opened. While they load only
// the loading indicator shows; a fetch that failed says so and offers to fetch again.
Page {
    id: page
    objectName: "noticePage"
    background: null

    Lease { id: lease; holder: PanelHolders.NoticeList }
    readonly property NoticeListNotifier notices: lease.object as NoticeListNotifier

    AsyncStateView {
        anchors.fill: parent
        asyncState: page.notices !== null ? page.notices.state : null
        empty: page.notices !== null && page.notices.notices.count === 0
        loading: loadingView
        error: failedView
        emptyView: emptyBox
        content: listView
    }

    // The bar's title: the notices icon, a 10-point gap and the name.
    component NoticeBar: NestedAppBar {
        id: bar
        RowLayout {
            parent: bar
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            z: 2
            spacing: 10
            DuotoneIcon { glyph: MenuIcons.NEWSANDANNOUNCEMENTS }
            Label {
                text: qsTrId("menu.newsAndAnnouncements")
                font.pixelSize: 20
            }
        }
    }

    Component {
        id: emptyBox
        // Under the bar, and like the list always scrollable.
        Flickable {
            contentHeight: emptyColumn.implicitHeight
            boundsBehavior: Flickable.DragOverBounds
            ColumnLayout {
                id: emptyColumn
                width: parent.width
                spacing: 0
                NoticeBar { Layout.fillWidth: true }
                EmptyWidget {
                    objectName: "noticeEmpty"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredHeight: Math.max(200, page.height - 56)
                }
            }
        }
    }

    Component {
        id: loadingView
        Item {
            LoadingWidget {
                objectName: "noticeLoading"
                anchors.centerIn: parent
            }
        }
    }

    Component {
        id: failedView
        Item {
            SliverErrorBodyPlaceholder {
                objectName: "noticeFailure"
                anchors.fill: parent
                text: page.notices.state.errorMessage !== "" ? page.notices.state.errorMessage : qsTrId("failure.unexpected")
            }
            Button {
                objectName: "noticeRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                // Below the centred text.
                anchors.top: parent.verticalCenter
                anchors.topMargin: 24
                flat: true
                text: qsTrId("general.retry")
                onClicked: page.notices.retry()
            }
        }
    }

    Component {
        id: listView
        ListView {
            id: list
            objectName: "noticeList"
            model: page.notices.notices
            spacing: 12
            clip: true
            // Always scrollable, however short the list.
            boundsBehavior: Flickable.DragOverBounds
            header: NoticeBar { width: list.width }
            delegate: NoticeCard {
                required property var model
                width: ListView.view.width - 32
                x: 16
                noticeTitle: model.title ?? ""
                excerpt: model.excerpt
                date: model.date
                firstTag: model.firstTag
                onTapped: Router.pushPage(model.detailsLocation)
            }
            footer: Item { width: 1; height: 16 }
        }
    }
}
