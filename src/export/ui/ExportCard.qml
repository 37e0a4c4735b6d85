import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// The frame of every card in the content column: 16 px of padding on the
// surface, a rounded corner and a hairline border. The content is a column.
Rectangle {
    id: card

    default property alias contentData: column.data
    property real spacing: 16

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: card.spacing
    }
}
