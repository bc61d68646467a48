import QtQuick
import QtQuick.Controls

// The panel forms' main button: white text on blue, 410 by 50.
PrimaryButton {
    implicitWidth: 410
    implicitHeight: 50
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    fill: "#0583F2"
}
