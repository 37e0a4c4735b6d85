import QtQuick
import Kelvra.Kit

// The top or bottom of a card that the list draws in pieces: a whole card
// pushed past the open edge and clipped there. The bottom carries the
// card's 2 px shadow below its edge.
Item {
    id: end

    property bool isTop: true
    readonly property real radius: 12
    readonly property real shadowHeight: isTop ? 0 : 2

    clip: true

    Rectangle {
        visible: !end.isTop
        y: -end.radius + end.shadowHeight
        width: end.width
        height: end.height + end.radius - end.shadowHeight
        radius: end.radius
        color: Theme.cardShadow
    }

    Rectangle {
        y: end.isTop ? 0 : -end.radius * 2
        width: end.width
        height: end.isTop ? end.height + end.radius * 2 : end.height + end.radius * 2 - end.shadowHeight
        radius: end.radius
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
    }
}
