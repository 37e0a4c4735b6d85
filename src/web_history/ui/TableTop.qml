import QtQuick
import Kelvra.Kit

// The top of a table card drawn in pieces: the card's rounded top, the
// column header (the content given) and the strong rule under it. The
// list's rows continue the card below.
Item {
    id: top

    default property alias content: headerRow.data
    readonly property real padding: 24

    implicitHeight: padding + headerRow.height + 8 + 1

    CardEnd {
        anchors.fill: parent
        isTop: true
    }

    Item {
        id: headerRow
        x: top.padding
        y: top.padding
        width: top.width - 2 * top.padding
        height: 16
    }

    Rectangle {
        x: top.padding
        y: headerRow.y + headerRow.height + 8
        width: headerRow.width
        height: 1
        color: Theme.borderStrong
    }
}
