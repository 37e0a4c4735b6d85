import QtQuick
import Kelvra.Kit

// The card of every section: 24 px of padding, the themed surface, a hairline
// border and a soft shadow. It takes the full width it is given; the content
// sits at its leading edge and sets the height.
Item {
    id: card

    default property alias contentData: contentItem.data
    property real padding: 24
    readonly property real availableWidth: Math.max(0, width - 2 * padding)

    implicitWidth: contentItem.implicitWidth + 2 * padding
    implicitHeight: contentItem.implicitHeight + 2 * padding

    Rectangle {
        x: 0
        y: 2
        width: parent.width
        height: parent.height
        radius: 12
        color: Theme.cardShadow
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
    }

    Item {
        id: contentItem
        x: card.padding
        y: card.padding
        width: card.availableWidth
        height: implicitHeight
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
