import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Varcel.Core

// A terms page: the fixed text in a scrolling white card over a blue gradient, and the
// button that closes the page through the router. It records nothing: agreement is given by
// the form's own box.
Page {
    id: page
    property string text
    padding: 0

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1565C0" }
            GradientStop { position: 1 / 3; color: "#42A5F5" }
            GradientStop { position: 2 / 3; color: "white" }
            GradientStop { position: 1.0; color: "white" }
        }
    }

    Rectangle {
        id: card
        objectName: "termsCard"
        anchors.top: parent.top
        anchors.topMargin: 30
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: page.width * 0.95
        radius: 10
        color: "white"

        // The card's inner area: its two top corners elliptical (200 across, 8 high, both
        // scaled down together where the area is narrower), its bottom corners square.
        Shape {
            id: innerArea
            objectName: "termsInnerArea"
            anchors.fill: parent
            anchors.margins: 10
            readonly property real cornerScale: Math.min(1, width / 400, height / 8)
            readonly property real radiusX: 200 * cornerScale
            readonly property real radiusY: 8 * cornerScale
            ShapePath {
                fillColor: "white"
                strokeColor: "transparent"
                startX: 0
                startY: innerArea.radiusY
                PathArc { x: innerArea.radiusX; y: 0; radiusX: innerArea.radiusX; radiusY: innerArea.radiusY }
                PathLine { x: innerArea.width - innerArea.radiusX; y: 0 }
                PathArc { x: innerArea.width; y: innerArea.radiusY; radiusX: innerArea.radiusX; radiusY: innerArea.radiusY }
                PathLine { x: innerArea.width; y: innerArea.height }
                PathLine { x: 0; y: innerArea.height }
                PathLine { x: 0; y: innerArea.radiusY }
            }
        }

        ColumnLayout {
            anchors.fill: innerArea
            spacing: 24

            ScrollView {
                id: scroller
                objectName: "termsScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                clip: true

                Label {
                    objectName: "termsText"
                    width: scroller.availableWidth
                    leftPadding: 32
                    rightPadding: 32
                    text: page.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: 16
                    lineHeight: 1.5
                    color: "black"
                }
            }

            PrimaryButton {
                objectName: "agreeButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 10
                text: qsTrId("v2b.agreementTerms")
                topInset: 0
                bottomInset: 0
                onClicked: Router.pop()
            }
        }
    }
}
