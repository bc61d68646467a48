import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The agreement line of the intro and the sign-up form: a check box and one line of text
// whose two links open the terms pages through the router, over the current page (which
// stays below, alive with its values).
RowLayout {
    id: agreement
    objectName: "agreementRow"
    property bool agreementChecked: false
    property color plainColor: "black"
    property int plainPixelSize: 12
    property int linkPixelSize: 12
    // Each new checked value.
    signal agreementChanged(bool checked)
    spacing: 0

    CheckBox {
        objectName: "agreementCheckbox"
        checked: agreement.agreementChecked
        leftPadding: 0
        onToggled: {
            agreement.agreementChecked = checked
            agreement.agreementChanged(checked)
        }
    }
    // One line: the plain pieces and the two links (in the primary colour, with a pointing
    // cursor), each at its own size on one baseline; what does not fit is cut with an
    // ellipsis. `text` reads the whole line.
    Item {
        id: line
        objectName: "agreementText"
        Layout.fillWidth: true
        implicitWidth: pieces.implicitWidth
        implicitHeight: baselineY + Math.max(plainMetrics.descent, linkMetrics.descent)
        clip: true
        // A link's piece names the location it opens.
        readonly property var parts: [
            {text: qsTrId("register.agreementConfirmation"), link: ""},
            {text: qsTrId("register.userAgreementRef"), link: Routes.userTermsPage},
            {text: " " + qsTrId("register.andText") + " ", link: ""},
            {text: qsTrId("register.privacyPolicyRef"), link: Routes.serviceTermsPage}
        ]
        readonly property string text: parts.map(part => part.text).join("")
        readonly property real baselineY: Math.max(plainMetrics.ascent, linkMetrics.ascent)
        signal linkActivated(string link)
        onLinkActivated: (link) => Router.pushPage(link)

        FontMetrics { id: plainMetrics; font.pixelSize: agreement.plainPixelSize }
        FontMetrics { id: linkMetrics; font.pixelSize: agreement.linkPixelSize }

        Row {
            id: pieces
            Repeater {
                // By count: a new language changes the pieces' texts, not the pieces.
                model: line.parts.length
                // Each piece takes what the pieces before it leave of the line.
                delegate: Label {
                    id: piece
                    required property int index
                    readonly property var modelData: line.parts[index]
                    readonly property bool isLink: modelData.link.length > 0
                    objectName: isLink ? "agreementLink" : "agreementPlain"
                    y: line.baselineY - baselineOffset
                    width: Math.max(0, Math.min(implicitWidth, line.width - x))
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: modelData.text
                    // A blank at the end counts in no text's width: it is kept as padding.
                    rightPadding: modelData.text.endsWith(" ") ? plainMetrics.advanceWidth(" ") : 0
                    font.pixelSize: isLink ? agreement.linkPixelSize : agreement.plainPixelSize
                    color: isLink ? Theme.primary : agreement.plainColor
                    HoverHandler {
                        enabled: piece.isLink
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler {
                        enabled: piece.isLink
                        onTapped: line.linkActivated(piece.modelData.link)
                    }
                }
            }
        }
    }
}
