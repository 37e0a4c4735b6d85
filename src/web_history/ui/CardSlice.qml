import QtQuick
import Kelvra.Kit

// A middle slice of a card that the list draws in pieces (the card of
// GlassCard): the surface between the card's two side lines. The rounded
// ends are CardEnd.
Rectangle {
    color: Theme.surface

    Rectangle { width: 1; height: parent.height; color: Theme.border }
    Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: Theme.border }
}
