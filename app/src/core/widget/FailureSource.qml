import QtQuick
import Varcel.Core

// Hands the failures a holder reports (`failed(errorType, errorMessage)`) to the window's
// failure host, under the source's name, while the view holding this lives.
QtObject {
    id: source
    property QtObject target: null
    required property string name

    // Its handlers see this file's names only as a child: a root Connections runs them in the
    // context of the file that uses it.
    readonly property Connections connection: Connections {
        target: source.target
        function onFailed(errorType, errorMessage) { Failures.report(source.name, errorType, errorMessage) }
    }
}
