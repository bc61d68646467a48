import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varcel.Core
import Varcel.Panel

// The home screen's plan card: the plan's name and expiry, the traffic bar and a status line,
// followed by "Renew Now" when renewing is suggested. It shows the polled subscription: the
// last record fetched, also after a failed fetch; without one, nothing while loading and the
// failure's short text with "Retry" after an error (never a made-up expiry or traffic). After
// its first frame it also holds the subscription sync, so the card alone starts it as the
// home screen does.
Pane {
    id: card
    objectName: "subscribeCard"

    Lease { id: polling; holder: PanelHolders.PollingSubscribe }
    Lease { id: sync }
    Component.onCompleted: Qt.callLater(() => sync.holder = PanelHolders.Subscribe)

    readonly property PollingSubscribeNotifier holder: polling.object as PollingSubscribeNotifier
    readonly property bool hasRecord: holder !== null && holder.hasRecord
    // The fetch failed and there is no record to show.
    readonly property bool failed: holder !== null && !hasRecord && holder.state.hasError
    // The record shown, rebuilt when the language changes.
    readonly property var record: {
        Localization.locale
        return holder !== null ? holder.display : ({})
    }

    // "Package Expires In" with the time left, "Package Expired," or the traffic text.
    function buildTextTitle(r) {
        if (r.expired_at !== undefined && r.expired_at !== null && r.expired_at !== 0) {
            if (r.isExpired !== true)
                // A blank between the words and the count (the texts end without one).
                return qsTrId("index.packageExpiresIn") + " " + r.daysUntilExpiration + " "
                        + (holder !== null ? holder.durationText(r.daysUnit) : "")
            return qsTrId("index.packageExpired")
        }
        return r.trafficUseAage || ""
    }

    width: 420
    padding: 0
    background: null

    Column {
        width: parent.width
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(planColumn.implicitHeight, expiryColumn.implicitHeight)

            Column {
                id: planColumn
                anchors.left: parent.left
                width: parent.width - expiryColumn.width - 16
                spacing: 4
                Label {
                    text: qsTrId("v2b.currentPlan")
                    color: "#757575"
                    font.pixelSize: 12
                }
                Row {
                    width: parent.width
                    spacing: 4
                    Label {
                        id: planIcon
                        font.family: Icons.fontFamily
                        font.pixelSize: 16
                        text: "\ue8f7"  // card membership
                        color: "#1565C0"
                    }
                    Label {
                        objectName: "planName"
                        width: parent.width - planIcon.width - parent.spacing
                        text: card.hasRecord ? card.record.packageName || "" : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.bold: true
                    }
                }
            }
            Column {
                id: expiryColumn
                anchors.right: parent.right
                spacing: 4
                Label {
                    anchors.right: parent.right
                    text: qsTrId("v2b.expireDate")
                    color: "#757575"
                    font.pixelSize: 12
                }
                Label {
                    objectName: "expiredDate"
                    anchors.right: parent.right
                    text: card.hasRecord ? card.record.expiredDate || "" : ""
                    textFormat: Text.PlainText
                    font.bold: true
                }
            }
        }

        // The traffic bar of usedTraffic over allTraffic.
        CustomProgressIndicator {
            objectName: "trafficBar"
            usedTraffic: Number(card.record.usedTraffic || 0)
            allTraffic: Number(card.record.allTraffic || 0)
        }

        // The status line: with a record, what the record says (whatever the last fetch did);
        // without one, nothing while it loads and the failure's short text with "Retry".
        AsyncStateView {
            objectName: "subscriptionStatus"
            asyncState: card.hasRecord ? ({ loading: false, hasError: false }) : card.holder !== null ? card.holder.state : null
            loading: Component {
                Label {
                    objectName: "statusLine"
                    font.pixelSize: 12
                }
            }
            error: Component {
                Row {
                    spacing: 4
                    Label {
                        objectName: "statusLine"
                        text: card.holder !== null ? card.holder.state.errorType : ""
                        textFormat: Text.PlainText
                        color: "#616161"
                        font.pixelSize: 12
                    }
                    Label {
                        objectName: "retrySubscription"
                        text: qsTrId("general.retry")
                        color: Theme.primary
                        font.pixelSize: 12
                        Accessible.role: Accessible.Link
                        Accessible.name: text
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: card.holder.refresh()
                        }
                    }
                }
            }
            content: Component {
                Row {
                    spacing: 4
                    Label {
                        objectName: "statusLine"
                        text: card.buildTextTitle(card.record)
                        textFormat: Text.PlainText
                        color: "#616161"
                        font.pixelSize: 12
                    }
                    Label {
                        objectName: "renewNow"
                        visible: card.record.renewal === 1
                        text: qsTrId("index.subscribeNow")
                        color: Theme.primary
                        font.pixelSize: 12
                        Accessible.role: Accessible.Link
                        Accessible.name: text
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: Router.go(Router.locationOf(Routes.subscriptionDetails, { id: card.record.plan_id || 0 }))
                        }
                    }
                }
            }
        }
    }
}
