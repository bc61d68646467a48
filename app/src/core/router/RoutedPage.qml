import QtQuick
import Varcel.Core

// One page of a router navigator: loads the route's view and hands it what it declares of
// `pageName`, `canPop` and `routeParams` (the location's parameters by field).
Item {
    id: routed
    objectName: "routedPage"
    property int entryId
    property string pageName
    property url source
    property bool immediate
    property bool canPop
    property var params: ({})
    readonly property Item page: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        source: routed.source
        onLoaded: {
            if ("pageName" in item)
                item.pageName = routed.pageName
            if ("canPop" in item)
                item.canPop = routed.canPop
            if ("routeParams" in item)
                item.routeParams = routed.params
        }
    }

    // A push waiting for this page completes also when the page goes without a pop.
    Component.onDestruction: Router.pageClosed(entryId)
}
