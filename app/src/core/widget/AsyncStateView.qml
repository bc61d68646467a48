import QtQuick
import QtQuick.Controls

// A page's body over a holder's asynchronous value: `loading` while it loads (or while there
// is no holder yet), `error` after a failure, `empty` when the data has nothing to show, else
// `content`. By default the shared loading wave, the failed-load placeholder with "Retry"
// when a retry is given, and the empty-box animation. Sized by what it shows unless sized
// from outside.
Item {
    id: view
    // The holder's AsyncState; null or undefined reads as loading.
    property var asyncState: null
    // With data: whether there is nothing to show.
    property bool empty: false
    property Component content: null
    property Component loading: loadingWidget
    // Null: a failure shows what the holder still has (the content, or the empty view).
    property Component error: exceptionWidget
    property Component emptyView: emptyWidget
    // Loads again; null: the failure offers no retry.
    property var retry: null
    // The content is made at once and stays made, hidden until there is data and while the
    // value is read again: a page's parts live (and lease) from the start, and a page read
    // again keeps its scroll position and what its parts hold.
    property bool keepsContent: false

    readonly property string phase: {
        if (asyncState === null || asyncState === undefined || asyncState.loading)
            return "loading"
        if (asyncState.hasError && error !== null)
            return "error"
        return empty ? "empty" : "data"
    }
    // What shows now.
    readonly property Item item: phase === "data" ? contentSlot.item : stateSlot.item

    implicitWidth: phase === "data" ? contentSlot.implicitWidth : stateSlot.implicitWidth
    implicitHeight: phase === "data" ? contentSlot.implicitHeight : stateSlot.implicitHeight

    Loader {
        id: stateSlot
        width: view.width
        height: view.height
        sourceComponent: view.phase === "loading" ? view.loading
                         : view.phase === "error" ? view.error
                         : view.phase === "empty" ? view.emptyView : null
    }
    Loader {
        id: contentSlot
        width: view.width
        height: view.height
        visible: view.phase === "data"
        active: view.phase === "data" || view.keepsContent
        sourceComponent: view.content
    }

    Component {
        id: loadingWidget
        Item {
            implicitWidth: wave.implicitWidth
            implicitHeight: wave.implicitHeight
            LoadingWidget { id: wave; anchors.centerIn: parent }
        }
    }
    Component {
        id: exceptionWidget
        Item {
            ExceptionWidget { anchors.fill: parent }
            Button {
                objectName: "retryButton"
                visible: typeof view.retry === "function"
                anchors.horizontalCenter: parent.horizontalCenter
                // Below the centred text.
                anchors.top: parent.verticalCenter
                anchors.topMargin: 24
                flat: true
                text: qsTrId("general.retry")
                onClicked: view.retry()
            }
        }
    }
    Component {
        id: emptyWidget
        Item {
            implicitWidth: box.implicitWidth
            implicitHeight: box.implicitHeight
            EmptyWidget { id: box; anchors.centerIn: parent }
        }
    }
}
