import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varcel.Core

// The agreement line of the intro and the sign-up form: a check box and one line of text
// whose two links open the terms pages over the current page, outside the router (a page
// pushed on the root page stack keeps the form below alive with its values).
RowLayout {
    id: agreement
    objectName: "agreementRow"
    property bool agreementChecked: false
    property color plainColor: "black"
    // Each new checked value.
    signal agreementChanged(bool checked)
    spacing: 0

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    // Opens a terms page ("user-terms" or "service-terms") on the root page stack.
    function openTerms(link) {
        const page = link === "user-terms" ? userTermsPage : serviceTermsPage
        for (let item = agreement; item; item = item.parent) {
            const view = item.StackView.view
            if (view && view.navigator === "root") {
                view.push(page, {}, StackView.PushTransition)
                return
            }
        }
        Router.pushPage("/" + link)
    }

    CheckBox {
        objectName: "agreementCheckbox"
        checked: agreement.agreementChecked
        leftPadding: 0
        onToggled: {
            agreement.agreementChecked = checked
            agreement.agreementChanged(checked)
        }
    }
    Label {
        id: line
        objectName: "agreementText"
        Layout.fillWidth: true
        textFormat: Text.StyledText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: 12
        color: agreement.plainColor
        linkColor: Theme.primary
        text: agreement.escaped(qsTrId("register.agreementConfirmation"))
              + "<a href=\"user-terms\">" + agreement.escaped(qsTrId("register.userAgreementRef")) + "</a> "
              + agreement.escaped(qsTrId("register.andText"))
              + " <a href=\"service-terms\">" + agreement.escaped(qsTrId("register.privacyPolicyRef")) + "</a>"
        onLinkActivated: (link) => agreement.openTerms(link)
        HoverHandler {
            cursorShape: line.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    Component { id: userTermsPage; UserTermsPage {} }
    Component { id: serviceTermsPage; ServiceTermsPage {} }
}
