import QtQuick

// The app's vector logo, drawn scaled to fit inside its box and centred.
Image {
    source: "qrc:/assets/images/logo.svg"
    fillMode: Image.PreserveAspectFit
    horizontalAlignment: Image.AlignHCenter
    verticalAlignment: Image.AlignVCenter
    sourceSize.width: width > 0 ? width : 128
    sourceSize.height: height > 0 ? height : 128
    smooth: true
}
