import QtQuick
import Kelvra.Kit

// The card every pane builds on: 16 of padding, the surface colour, a
// hairline border, corner radius 12. It takes the width it is given; its
// one child sets the height and should fill the width (`width: parent.width`).
Rectangle {
    id: card

    default property alias contentData: content.data
    property real padding: 16
    readonly property real availableWidth: Math.max(0, width - 2 * padding)

    implicitHeight: content.implicitHeight + 2 * padding
    radius: 12
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    Item {
        id: content
        x: card.padding
        y: card.padding
        width: card.availableWidth
        implicitHeight: childrenRect.height
        height: implicitHeight
    }
}
