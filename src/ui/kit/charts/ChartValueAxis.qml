pragma ComponentBehavior: Bound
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
            id: tick
            required property real itemX
            required property real itemY
            required property real itemWidth
            required property real itemHeight
            required property string label

            Rectangle {
                visible: axis.gridVisible
                x: tick.itemX
                y: tick.itemY
                width: Math.max(1, tick.itemWidth)
                height: Math.max(1, tick.itemHeight)
                color: Theme.border
            }
            Text {
                x: axis.vertical ? 0 : tick.itemX - implicitWidth / 2
                y: axis.vertical ? tick.itemY - implicitHeight / 2 : axis.plotRect.y + axis.plotRect.height + 3
                width: axis.vertical ? Math.max(0, axis.plotRect.x - 6) : implicitWidth
                horizontalAlignment: axis.vertical ? Text.AlignRight : Text.AlignHCenter
                text: tick.label
                textFormat: Text.PlainText
                font: axis.font
                color: Theme.textTertiary
            }
        }
    }
}
