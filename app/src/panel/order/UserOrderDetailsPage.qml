import QtQuick
import QtQuick.Controls
import Varcel.Core

// One order's details as a page of its own, by the trade number in its location; like the
// pane beside the order list it has no title bar.
Page {
    id: page
    objectName: "userOrderDetailsPage"
    property var routeParams: ({})

    UserOrderDetails {
        anchors.fill: parent
        tradeNo: page.routeParams.tradeNo || ""
    }
}
