import Varcel.Panel

// The terms of service.
TermsPage {
    objectName: "userTermsPage"
    text: TermsText.userTerms
}
