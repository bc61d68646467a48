import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core
import Varcel.Panel
import Varcel.Shell

// The intro, shown once to a signed-in user: the logo, Start and the terms agreement. While
// it is shown the region and the language are picked (once, by its holder). Start with the
// terms agreed records the intro as completed and opens the home screen.
Page {
    id: page
    objectName: "introPage"

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    Lease { id: introLease; holder: ShellHolders.Intro }
    readonly property IntroNotifier intro: introLease.object as IntroNotifier
    property bool agreed: false

    Connections {
        target: page.intro
        function onTermsRequired() { Toasts.showError(qsTrId("register.termsPrompt")) }
    }
    FailureSource {
        target: page.intro
        name: "intro"
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            height: Math.max(implicitHeight, scroller.availableHeight)
            spacing: 0

            Item { Layout.fillHeight: true }
            // The logo in a 224 box with an inner margin of 24.
            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 224
                Layout.preferredHeight: 224
                Image {
                    objectName: "introLogo"
                    anchors.fill: parent
                    anchors.margins: 24
                    source: "qrc:/assets/images/logo.svg"
                    sourceSize: Qt.size(176, 176)
                    fillMode: Image.PreserveAspectFit
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(368, scroller.availableWidth - 32)
                Layout.maximumWidth: 368
                spacing: 12

                PrimaryButton {
                    id: startButton
                    objectName: "introStartButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    topInset: 0
                    bottomInset: 0
                    readonly property bool starting: page.intro !== null && page.intro.starting
                    text: qsTrId("intro.start")
                    contentItem: Item {
                        implicitHeight: 24
                        Label {
                            anchors.centerIn: parent
                            visible: !startButton.starting
                            text: startButton.text
                            font: startButton.font
                            color: startButton.Material.foreground
                        }
                        ProgressBar {
                            objectName: "introProgress"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            visible: startButton.starting
                            indeterminate: true
                            Material.accent: "white"
                        }
                    }
                    onClicked: if (page.intro !== null) page.intro.start(page.agreed)
                }

                AgreementCheckboxWidget {
                    Layout.fillWidth: true
                    agreementChecked: page.agreed
                    onAgreementChanged: (checked) => page.agreed = checked
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
