import QtQuick
import Kelvra.Kit

// The keyboard focus mark of the kit's controls: an accent outline just
// outside the item it fills. Controls show it for keyboard focus only
// (Control.visualFocus), never after a click; text fields show it whenever
// they have the keyboard.
Rectangle {
    // The corner radius of the item the ring goes around.
    property real targetRadius: 6
    // Space between that item and the ring.
    property real gap: 3

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -gap
    radius: targetRadius + gap
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: false
}
