import Varcel

// The privacy policy.
TermsPage {
    objectName: "serviceTermsPage"
    text: TermsText.serviceTerms
}
