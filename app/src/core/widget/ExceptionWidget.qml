import QtQuick

// Stands in for a page's content after it failed to load.
SliverErrorBodyPlaceholder {
    objectName: "exceptionWidget"
    text: qsTrId("failure.unexpected")
}
