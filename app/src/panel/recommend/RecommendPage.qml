import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel

// The invitations screen: what the invitations earned (invitees, the tier rates, commission
// pending and available), transfer and withdrawal, the invitation codes and the commission
// records. Each visit reads the overview and the first page of records anew; each successful
// action reads both again.
Page {
    id: page
    objectName: "recommendPage"
    property bool canPop

    Lease { id: overviewLease; holder: PanelHolders.Recommend }
    Lease { id: actionsLease; holder: PanelHolders.AddUserInvite }
    readonly property RecommendNotifier recommend: overviewLease.object as RecommendNotifier
    readonly property AddUserInvite invites: actionsLease.object as AddUserInvite

    onInvitesChanged: if (invites) invites.details.fetchData(1)

    FailureSource {
        target: page.invites ? page.invites.action : null
        name: "invitations"
    }
    Connections {
        target: page.invites ? page.invites.action : null
        function onSucceeded() {
            page.recommend.fetch()
            page.invites.details.fetchData(1)
            Toasts.showSuccess(qsTrId("v2b.successes"))
        }
    }

    function withdraw() {
        if (recommend.withdrawClosed)
            Toasts.showError(qsTrId("recommend.featurePaused"))
        else
            page.openDialog(1, qsTrId("recommend.commissionWithdrawal"))
    }
    function copyCode(code) {
        recommend.copySignUpLink(code)
        Toasts.showInfo(qsTrId("index.clipboardSuccess"))
    }

    // The page's icon before the title; a back arrow instead when it was opened over another.
    header: CustomAppBar {
        title: qsTrId("menu.rewardsForReferrals")
        leading: page.canPop ? null : titleIcon
    }
    Component {
        id: titleIcon
        DuotoneIcon {
            glyph: MenuIcons.REFERFRIEND
            size: 24
            width: 40
        }
    }

    // A failed read shows the empty box; each read again keeps the page where it was.
    AsyncStateView {
        anchors.fill: parent
        asyncState: page.recommend !== null ? page.recommend.state : null
        keepsContent: true
        error: Component {
            Item {
                EmptyWidget {
                    objectName: "recommendEmpty"
                    anchors.centerIn: parent
                }
            }
        }
        content: overview
    }

    Component {
        id: overview
        ScrollView {
            id: scroll
            objectName: "recommendScroll"
            contentWidth: availableWidth
            implicitWidth: 0
            implicitHeight: 0
            clip: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 16

                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    Layout.topMargin: 8
                    Layout.rightMargin: 16
                    spacing: 12
                    CustomRecommendButton {
                        objectName: "withdrawButton"
                        glyph: Icons.payments
                        text: qsTrId("recommend.commissionWithdrawal")
                        onClicked: page.withdraw()
                    }
                    CustomRecommendButton {
                        objectName: "transferButton"
                        glyph: Icons.swapHoriz
                        text: qsTrId("recommend.commissionTransfer")
                        onClicked: page.openDialog(2, qsTrId("recommend.commissionTransfer"))
                    }
                }

                Pane {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    implicitHeight: 100
                    padding: 0
                    Material.elevation: 1
                    background: Rectangle { radius: 12; color: page.Material.backgroundColor; border.color: "#E0E0E0" }

                    RowLayout {
                        anchors.fill: parent
                        spacing: 0
                        StatBox {
                            objectName: "registrationsBox"
                            title: qsTrId("recommend.registrationsCount")
                            value: page.recommend ? page.recommend.registrations : ""
                            unit: qsTrId("recommend.people")
                            caption: qsTrId("recommend.successfulInvitations")
                            glyph: Icons.people
                            tint: "#2196F3"
                        }
                        Divider {}
                        StatBox {
                            objectName: "tiersBox"
                            readonly property bool enabledTiers: page.recommend !== null && page.recommend.tiersEnabled
                            title: enabledTiers ? qsTrId("recommend.distributionLevelWithVar ") : "分红比例"
                            value: enabledTiers ? page.recommend.tierRates : "0"
                            unit: enabledTiers ? "" : "%"
                            caption: enabledTiers ? qsTrId("recommend.dividendRatio") : "按此比例分红"
                            glyph: Icons.pieChart
                            tint: enabledTiers ? "#FF9800" : "#4CAF50"
                        }
                        Divider {}
                        StatBox {
                            objectName: "pendingBox"
                            title: qsTrId("recommend.pendingApproval")
                            value: page.recommend ? page.recommend.pendingText : ""
                            unit: page.recommend ? page.recommend.currency : ""
                            caption: qsTrId("recommend.underReview")
                            glyph: Icons.hourglassEmpty
                            tint: "#F44336"
                        }
                        Divider {}
                        StatBox {
                            objectName: "availableBox"
                            title: qsTrId("recommend.avail")
                            value: page.recommend ? page.recommend.availableText : ""
                            unit: page.recommend ? page.recommend.currency : ""
                            caption: qsTrId("recommend.availableCommission")
                            glyph: Icons.accountBalanceWallet
                            tint: "#FFC107"
                        }
                    }
                }

                InvitationCodeWidget {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    codes: page.recommend ? page.recommend.codes : null
                    onCreateCode: page.invites.add()
                    onCopyCode: code => page.copyCode(code)
                }

                CommissionWidget {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 16
                    source: page.invites ? page.invites.details : null
                }
            }
        }
    }

    // The withdrawal and transfer dialog, made when first opened: few visits open it, and its
    // fields would make every opening of the page slower.
    property RecommendDialog dialog: null
    function openDialog(kind, title) {
        if (page.dialog === null)
            page.dialog = dialogComponent.createObject(page)
        page.dialog.openAs(kind, title)
    }

    Component {
        id: dialogComponent
        RecommendDialog {
            methods: page.recommend ? page.recommend.withdrawMethods : []
            balanceText: page.recommend ? page.recommend.balanceText : "0"
            acceptsAmount: function (text) { return page.invites.acceptsAmount(text) }
            onConfirmed: (method, text, kind) => {
                if (kind === 1)
                    page.invites.withdraw(method, text)
                else
                    page.invites.transferAmount(text)
            }
        }
    }

    component Divider: Rectangle {
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 1
        implicitHeight: 80
        color: "#E0E0E0"
    }

    // One figure: the title in bold with a small tinted badge, the value in blue with its unit
    // in grey, and a small grey caption.
    component StatBox: Item {
        id: box
        property string title
        property string value
        property string unit
        property string caption
        property string glyph
        property color tint
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1

        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: parent.width - 24
            spacing: 4
            Row {
                spacing: 6
                width: parent.width
                // A title wider than the box is drawn smaller rather than cut.
                Label {
                    objectName: "boxTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 28)
                    text: box.title
                    textFormat: Text.PlainText
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                }
                Rectangle {
                    width: 22
                    height: 22
                    radius: 6
                    color: Qt.rgba(box.tint.r, box.tint.g, box.tint.b, 0.15)
                    Label {
                        anchors.centerIn: parent
                        text: box.glyph
                        font.family: Icons.fontFamily
                        font.pixelSize: 14
                        color: box.tint
                    }
                }
            }
            Row {
                spacing: 4
                width: parent.width
                Label {
                    id: boxValue
                    objectName: "boxValue"
                    width: Math.min(implicitWidth, parent.width - (boxUnit.visible ? boxUnit.implicitWidth + 4 : 0))
                    text: box.value
                    textFormat: Text.PlainText
                    color: "#1E88E5"
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    id: boxUnit
                    objectName: "boxUnit"
                    anchors.baseline: boxValue.baseline
                    visible: box.unit !== ""
                    text: box.unit
                    textFormat: Text.PlainText
                    color: "#9E9E9E"
                }
            }
            // A long caption takes a second line.
            Label {
                objectName: "boxCaption"
                width: parent.width
                text: box.caption
                textFormat: Text.PlainText
                color: "#9E9E9E"
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
