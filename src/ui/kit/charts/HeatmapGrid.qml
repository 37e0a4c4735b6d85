pragma ComponentBehavior: Bound
import QtQuick
import Kelvra.Kit

// A grid of square cells coloured on the theme's heat-map ramp: by default
// the week by hour (7 rows Sunday first, 24 columns, every fourth hour
// labelled), or any rows × columns. `cells` are row-major; intensities come
// from the layout (against scaleMax, else the largest value, never below
// scaleFloor; an all-zero grid is all 0). One tooltip for the whole grid
// follows the pointer and shows the hovered cell's text.
Item {
    id: root

    property int rows: 7
    property int columns: 24
    // Data: one row per cell (value, tooltipTitle such as "Mon 9a: 1h 5m" or
    // "No data", tooltipValue).
    property list<chartCell> cells
    property real scaleMax: -1
    property real scaleFloor: 0
    property list<string> rowLabels: ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
    property var hourMarks: [0, 4, 8, 12, 16, 20]
    property list<string> columnLabels  // instead of hour marks, one per column

    property real spacing: 2
    property real cellRadius: 2
    property real rowLabelWidth: 32
    property real headerHeight: 12
    property font rowLabelFont: Qt.font({ family: ThemeFont.monospaceFamily, pixelSize: 9, weight: Font.Medium })
    property font columnLabelFont: Qt.font({ family: ThemeFont.monospaceFamily, pixelSize: 8, weight: Font.Medium })
    property string accessibleName: "Heat map"

    readonly property alias hoveredIndex: layout.hoveredIndex
    readonly property alias hoveredRow: layout.hoveredRow
    readonly property alias hoveredColumn: layout.hoveredColumn
    readonly property string tooltipTitle: hoveredIndex >= 0 && hoveredIndex < cells.length ? cells[hoveredIndex].tooltipTitle : ""
    readonly property string tooltipValue: hoveredIndex >= 0 && hoveredIndex < cells.length ? cells[hoveredIndex].tooltipValue : ""
    readonly property bool headerShown: hourMarks.length > 0 || columnLabels.length > 0

    signal cellClicked(int row, int column)

    implicitWidth: 480
    implicitHeight: grid.y + layout.naturalHeight

    // A chart hidden under the pointer (a tab switched, a card collapsed)
    // hears no leave: it lets go of its hover, read-out and dimming included.
    onVisibleChanged: if (!visible) layout.clearHover()

    Accessible.role: Accessible.Chart
    Accessible.name: accessibleName
    Accessible.description: tooltip.visible ? tooltip.Accessible.name : ""

    Item {
        id: grid
        objectName: "grid"
        x: root.rowLabels.length > 0 ? root.rowLabelWidth + root.spacing : 0
        y: root.headerShown ? root.headerHeight + root.spacing : 0
        width: Math.max(0, root.width - x)
        height: Math.max(0, root.height - y)

        HeatmapGridLayout {
            id: layout
            width: grid.width
            height: grid.height
            rows: root.rows
            columns: root.columns
            cells: root.cells
            scaleMax: root.scaleMax
            scaleFloor: root.scaleFloor
            spacing: root.spacing
        }

        Repeater {
            model: layout.cellItems
            Rectangle {
                required property real itemX
                required property real itemY
                required property real itemWidth
                required property real itemHeight
                required property real value
                x: itemX
                y: itemY
                width: itemWidth
                height: itemHeight
                radius: root.cellRadius
                color: Theme.palette.heatmapColor(value)
            }
        }

        Rectangle {
            objectName: "hoverOutline"
            visible: root.hoveredIndex >= 0
            x: layout.hoveredRect.x - 1
            y: layout.hoveredRect.y - 1
            width: layout.hoveredRect.width + 2
            height: layout.hoveredRect.height + 2
            radius: root.cellRadius + 1
            color: "transparent"
            border.color: Theme.textPrimary
            border.width: 1
        }

        HoverHandler {
            id: hover
            onPointChanged: layout.hoverAt(point.position.x, point.position.y)
            onHoveredChanged: if (!hovered) layout.clearHover()
        }

        TapHandler {
            onTapped: (eventPoint, button) => {
                const index = layout.indexAt(eventPoint.position.x, eventPoint.position.y)
                if (index >= 0)
                    root.cellClicked(Math.floor(index / root.columns), index % root.columns)
            }
        }
    }

    Repeater {
        model: root.rowLabels.length > 0 ? Math.min(root.rows, root.rowLabels.length) : 0
        Text {
            required property int index
            x: grid.x + layout.plotRect.x - root.spacing - width
            y: grid.y + layout.plotRect.y + index * (layout.cellSize + root.spacing) + (layout.cellSize - height) / 2
            width: root.rowLabelWidth
            horizontalAlignment: Text.AlignRight
            text: root.rowLabels[index]
            textFormat: Text.PlainText
            font: root.rowLabelFont
            color: Theme.textTertiary
        }
    }

    HourAxis {
        visible: root.hourMarks.length > 0 && root.columnLabels.length === 0
        width: root.width
        y: (root.headerHeight - height) / 2
        marks: root.hourMarks
        domainMin: -0.5
        domainMax: root.columns - 0.5
        plotX: grid.x + layout.plotRect.x
        plotWidth: layout.plotRect.width
        font: root.columnLabelFont
    }

    DateAxis {
        visible: root.columnLabels.length > 0
        width: root.width
        y: (root.headerHeight - height) / 2
        labels: root.columnLabels
        slots: Charts.Bands
        plotX: grid.x + layout.plotRect.x
        plotWidth: layout.plotRect.width
        font: root.columnLabelFont
    }

    ChartTooltip {
        id: tooltip
        objectName: "tooltip"
        shown: root.hoveredIndex >= 0 && hover.hovered
        title: root.tooltipTitle
        value: root.tooltipValue
        anchor: Qt.point(grid.x + hover.point.position.x, grid.y + hover.point.position.y)
    }
}
