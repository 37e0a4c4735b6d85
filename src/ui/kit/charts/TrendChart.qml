pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelvra.Kit

// A trend: the area under the line filled lightly and the line over it,
// optionally a dot per point, over a value axis with grid lines. Points are
// evenly spaced or placed by their x (dates in seconds); their labels go
// under the plot, thinned so none touch. Hovering marks the nearest point with a dashed
// rule and a dot and shows the tooltip; a click emits pointClicked.
Item {
    id: root

    // Data: one row per point (value, x, label, tooltipTitle, tooltipValue).
    property list<chartPoint> points
    property int xLabelStride: 1

    // Look.
    property color color: Theme.accent
    property real fillOpacity: 0.15
    property real lineWidth: 2
    property bool pointsVisible: false
    property real valueMax: 0
    property real minimumStep: 0
    property int valueFormat: Charts.Hours
    property bool valueAxisVisible: true
    property font axisFont: ThemeFont.caption
    property string accessibleName: "Trend chart"

    readonly property alias hoveredIndex: layout.hoveredIndex
    readonly property alias plotRect: layout.plotRect
    readonly property string tooltipTitle: hoveredIndex >= 0 && hoveredIndex < points.length ? points[hoveredIndex].tooltipTitle : ""
    readonly property string tooltipValue: hoveredIndex >= 0 && hoveredIndex < points.length ? points[hoveredIndex].tooltipValue : ""

    signal pointClicked(int index)

    implicitWidth: 320
    implicitHeight: 150

    // A chart hidden under the pointer (a tab switched, a card collapsed)
    // hears no leave: it lets go of its hover, read-out and dimming included.
    onVisibleChanged: if (!visible) layout.clearHover()

    Accessible.role: Accessible.Chart
    Accessible.name: accessibleName
    Accessible.description: tooltip.visible ? tooltip.Accessible.name : ""

    TrendChartLayout {
        id: layout
        width: root.width
        height: root.height
        points: root.points
        valueMax: root.valueMax
        minimumStep: root.minimumStep
        valueFormat: root.valueFormat
        valueAxisVisible: root.valueAxisVisible
        axisFont: root.axisFont
        bottomReserve: layout.hasLabels ? dateAxis.implicitHeight + 4 : 0
    }

    ChartValueAxis {
        anchors.fill: parent
        ticks: root.valueAxisVisible ? layout.ticks : null
        vertical: true
        plotRect: layout.plotRect
        font: root.axisFont
    }

    // Multisampled so the line's edges are smooth on the scene-graph renderer.
    Shape {
        anchors.fill: parent
        visible: layout.pointItems.count > 1
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillColor: Theme.withAlpha(root.color, root.fillOpacity)
            PathPolyline { path: layout.areaPath }
        }
        ShapePath {
            strokeWidth: root.lineWidth
            strokeColor: root.color
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            PathPolyline { path: layout.linePath }
        }
    }

    Repeater {
        // A single point has no line: it is drawn as a dot.
        model: root.pointsVisible || layout.pointItems.count === 1 ? layout.pointItems : null
        Rectangle {
            required property real itemX
            required property real itemY
            x: itemX - 3
            y: itemY - 3
            width: 6
            height: 6
            radius: 3
            color: root.color
        }
    }

    Shape {
        id: rule
        objectName: "hoverRule"
        visible: root.hoveredIndex >= 0
        x: layout.hoveredRect.x
        y: layout.plotRect.y
        width: 1
        height: layout.plotRect.height
        ShapePath {
            strokeWidth: 1
            strokeColor: Theme.withAlpha(Theme.textTertiary, 0.6)
            strokeStyle: ShapePath.DashLine
            dashPattern: [3, 3]
            fillColor: "transparent"
            startX: 0
            startY: 0
            PathLine { x: 0; y: rule.height }
        }
    }

    Rectangle {
        objectName: "hoverPoint"
        visible: root.hoveredIndex >= 0
        x: layout.hoveredRect.x - width / 2
        y: layout.hoveredRect.y - height / 2
        width: 8
        height: 8
        radius: 4
        color: root.color
        border.color: Theme.surface
        border.width: 1
    }

    DateAxis {
        id: dateAxis
        visible: layout.hasLabels
        width: root.width
        y: layout.plotRect.y + layout.plotRect.height + 4
        labels: layout.labels
        slots: layout.xValues.length > 0 ? Charts.Values : Charts.Points
        values: layout.xValues
        domainMin: layout.xMin
        domainMax: layout.xMax
        plotX: layout.plotRect.x
        plotWidth: layout.plotRect.width
        stride: root.xLabelStride
        font: root.axisFont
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
                root.pointClicked(index)
        }
    }

    ChartTooltip {
        id: tooltip
        objectName: "tooltip"
        shown: root.hoveredIndex >= 0 && hover.hovered
        title: root.tooltipTitle
        value: root.tooltipValue
        anchor: hover.point.position
    }
}
