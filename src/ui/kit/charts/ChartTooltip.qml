import QtQuick
import Kelvra.Kit

// The read-out of the hovered bar, point, slice or cell: one per chart, beside
// the pointer and kept inside the chart. A title (a date, an hour, a name)
// over a value; a title alone reads as one line.
Item {
    id: tip

    property string title
    property string value
    property bool shown: false
    // The pointer, in the parent's coordinates.
    property point anchor: Qt.point(0, 0)
    property rect bounds: Qt.rect(0, 0, parent ? parent.width : 0, parent ? parent.height : 0)

    readonly property point position: Charts.tooltipPosition(anchor, Qt.size(width, height), bounds)

    x: position.x
    y: position.y
    z: 100
    width: content.implicitWidth + 16
    height: content.implicitHeight + 10
    visible: shown && (title.length > 0 || value.length > 0)

    Accessible.role: Accessible.ToolTip
    Accessible.name: value.length > 0 ? title + " " + value : title

    Rectangle {
        x: 0
        y: 2
        width: parent.width
        height: parent.height
        radius: 7
        color: Theme.withAlpha(Theme.cardShadow, 0.12)
    }

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
    }

    Column {
        id: content
        objectName: "tooltipContent"
        x: 8
        y: 5
        spacing: 2

        Text {
            objectName: "tooltipTitle"
            visible: text.length > 0
            text: tip.title
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: tip.value.length > 0 ? Theme.textTertiary : Theme.textPrimary
        }
        Text {
            objectName: "tooltipValue"
            visible: text.length > 0
            text: tip.value
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 11
            font.bold: true
            color: Theme.textPrimary
        }
    }
}
