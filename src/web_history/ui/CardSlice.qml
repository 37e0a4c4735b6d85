import QtQuick
import Kelvra.Kit

// A horizontal slice of a card that the list draws in pieces (the card of
// GlassCard): the top slice rounds the top corners, the bottom slice the
// bottom ones and carries the shadow, middle slices draw only the sides.
Item {
    id: slice

    property bool roundsTop: false
    property bool roundsBottom: false
    readonly property real radius: 12
    // The bottom slice draws the card's 2 px shadow below its own edge.
    readonly property real shadowHeight: 2

    clip: roundsTop || roundsBottom

    Rectangle {
        visible: slice.roundsBottom
        x: 0
        y: -slice.radius + slice.shadowHeight
        width: slice.width
        height: slice.height + slice.radius - slice.shadowHeight
        radius: slice.radius
        color: Theme.cardShadow
    }

    // Rounded ends: a whole card, pushed past the edges that stay open.
    Rectangle {
        visible: slice.roundsTop || slice.roundsBottom
        x: 0
        y: slice.roundsTop ? 0 : -slice.radius * 2
        width: slice.width
        height: slice.height - y + (slice.roundsBottom ? -slice.shadowHeight : slice.radius * 2)
        radius: slice.radius
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
    }

    // Middle: the surface between two side lines.
    Rectangle {
        visible: !slice.roundsTop && !slice.roundsBottom
        anchors.fill: parent
        color: Theme.surface
        Rectangle { width: 1; height: parent.height; color: Theme.border }
        Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: Theme.border }
    }
}
