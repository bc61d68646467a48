import QtQuick
import Varcel.Core
import Varcel.Engine

// Hands what the profile adder reports while the page holding this is shown to the window's
// failure host: a failure with a text alone is an error toast, one with a title and a text an
// error dialog.
Item {
    id: host
    objectName: "addProfileFailures"

    Lease { id: adderLease; holder: EngineHolders.AddProfile }

    FailureSource {
        target: adderLease.object
        name: "addProfile"
    }
}
