import QtQuick
import Kelvra.Kit

// The grid lines and tick labels of a chart's value axis, from a layout's
// `ticks` (each a line: a zero-height rectangle across the plot, or a
// zero-width one down it). Labels sit left of horizontal lines and under
// vertical ones.
Item {
    id: axis

    property var ticks: null
    property bool vertical: true
    property rect plotRect: Qt.rect(0, 0, 0, 0)
    property font font: ThemeFont.caption
    property bool gridVisible: true

    Repeater {
        model: axis.ticks
        Item {
            required property real itemX
            required property real itemY
            required property real itemWidth
            required property real itemHeight
            required property string label

            Rectangle {
                visible: axis.gridVisible
                x: itemX
                y: itemY
                width: Math.max(1, itemWidth)
                height: Math.max(1, itemHeight)
                color: Theme.border
            }
            Text {
                x: axis.vertical ? 0 : itemX - implicitWidth / 2
                y: axis.vertical ? itemY - implicitHeight / 2 : axis.plotRect.y + axis.plotRect.height + 3
                width: axis.vertical ? Math.max(0, axis.plotRect.x - 6) : implicitWidth
                horizontalAlignment: axis.vertical ? Text.AlignRight : Text.AlignHCenter
                text: label
                textFormat: Text.PlainText
                font: axis.font
                color: Theme.textTertiary
            }
        }
    }
}
