import QtQuick
import QtQuick.Controls
import Varcel.Core

// One order's details as a page of its own, by the trade number in its location.
Page {
    id: page
    objectName: "userOrderDetailsPage"
    property var routeParams: ({})

    header: CustomAppBar { title: qsTrId("userProfile.orders") }

    UserOrderDetails {
        anchors.fill: parent
        tradeNo: page.routeParams.tradeNo || ""
    }
}
