import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The user's invitation codes with their creation dates; a tap on a code copies its sign-up
// link. The button in the title row creates a code.
Pane {
    id: card
    property var codes: null
    signal createCode()
    signal copyCode(string code)

    padding: 16
    Material.elevation: 1
    background: Rectangle { radius: 12; color: card.Material.backgroundColor; border.color: "#E0E0E0" }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTrId("recommend.recommend")
                font.pixelSize: 16
                font.bold: true
            }
            CustomRecommendButton {
                objectName: "createCodeButton"
                glyph: Icons.add
                text: qsTrId("recommend.createReferralCode")
                onClicked: card.createCode()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: table.implicitHeight + 16
            radius: 8
            color: "#F5F5F5"

            Column {
                id: table
                x: 12
                y: 8
                width: parent.width - 24

                Row {
                    width: parent.width
                    height: 36
                    Label {
                        width: parent.width / 2
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTrId("recommend.recommend")
                        font.bold: true
                    }
                    Label {
                        width: parent.width / 2
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTrId("recommend.recommendTime")
                        font.bold: true
                    }
                }
                Repeater {
                    model: card.codes
                    delegate: Row {
                        required property var model
                        readonly property string code: model.code ?? ""
                        readonly property string codeText: model.codeText
                        readonly property string createdDate: model.createdDate
                        width: table.width
                        height: 36
                        Item {
                            width: parent.width / 2
                            height: parent.height
                            clip: true
                            AbstractButton {
                                id: codeButton
                                objectName: "codeButton"
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, parent.width)
                                hoverEnabled: true
                                onClicked: card.copyCode(code)
                                contentItem: Row {
                                    spacing: 6
                                    Label {
                                        objectName: "codeText"
                                        width: Math.min(implicitWidth, codeButton.parent.width - 24)
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: codeText
                                        maximumLineCount: 1
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: codeButton.hovered ? "#0583F2" : Material.foreground
                                    }
                                    Label {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: Icons.contentCopy
                                        font.family: Icons.fontFamily
                                        font.pixelSize: 16
                                        color: "#0583F2"
                                    }
                                }
                                HoverHandler { cursorShape: Qt.PointingHandCursor }
                            }
                        }
                        Label {
                            objectName: "codeDate"
                            width: parent.width / 2
                            anchors.verticalCenter: parent.verticalCenter
                            text: createdDate
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
}
