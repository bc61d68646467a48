import Varcel.Panel

// The privacy policy.
TermsPage {
    objectName: "serviceTermsPage"
    text: TermsText.serviceTerms
}
