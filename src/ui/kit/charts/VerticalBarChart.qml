pragma ComponentBehavior: Bound
import QtQuick
import Kelvra.Kit

// Vertical bars over a value axis: one bar per row of `bars` in equal bands,
// or (when the bars have positions) at data values such as hours on
// domainMin...domainMax. Under the plot either the bars' names (thinned so
// none touch) or hour marks (`hourMarks`). Hovering a bar shows the tooltip
// and dims the others (bars sharing its key stay lit); a click emits
// barClicked. Above `paintedAbove` bars (a year by day) the bars are painted
// in one item instead of one delegate each, and value labels are left out.
Item {
    id: root

    // Data: one row per bar (value, position, name under it, key, colorName
    // or color, opacity, valueLabel above it, tooltipTitle, tooltipValue).
    property list<chartBar> bars
    property real domainMin: -0.5
    property real domainMax: 23.5
    property int xLabelStride: 1
    property var hourMarks: []

    // Look.
    property color color: Theme.accent
    property bool gradientFill: false
    property real barRadius: 4
    property real bandFill: 0.7
    property real maxBarWidth: 0
    property real valueMax: 0
    property real minimumStep: 0
    property int valueFormat: Charts.Hours
    property bool valueAxisVisible: true
    property real dimmedOpacity: 0.28
    property int selectedIndex: -1
    property font axisFont: ThemeFont.caption
    property font valueLabelFont: ThemeFont.caption
    property string accessibleName: "Bar chart"
    property int paintedAbove: 48

    readonly property alias hoveredIndex: layout.hoveredIndex
    readonly property alias plotRect: layout.plotRect
    readonly property string tooltipTitle: hoveredIndex >= 0 && hoveredIndex < bars.length ? bars[hoveredIndex].tooltipTitle : ""
    readonly property string tooltipValue: hoveredIndex >= 0 && hoveredIndex < bars.length ? bars[hoveredIndex].tooltipValue : ""

    signal barClicked(int index)

    implicitWidth: 320
    implicitHeight: 180

    // A chart hidden under the pointer (a tab switched, a card collapsed)
    // hears no leave: it lets go of its hover, read-out and dimming included.
    onVisibleChanged: if (!visible) layout.clearHover()

    Accessible.role: Accessible.Chart
    Accessible.name: accessibleName
    Accessible.description: tooltip.visible ? tooltip.Accessible.name : ""

    BarChartLayout {
        id: layout
        width: root.width
        height: root.height
        orientation: Charts.Vertical
        bars: root.bars
        domainMin: root.domainMin
        domainMax: root.domainMax
        valueMax: root.valueMax
        minimumStep: root.minimumStep
        valueFormat: root.valueFormat
        valueAxisVisible: root.valueAxisVisible
        bandFill: root.bandFill
        maxThickness: root.maxBarWidth
        axisFont: root.axisFont
        labelFont: root.valueLabelFont
        selectedIndex: root.selectedIndex
        paintThreshold: root.paintedAbove
        bottomReserve: root.hourMarks.length > 0 ? hourAxis.implicitHeight + 4
                     : layout.hasNames ? dateAxis.implicitHeight + 4 : 0
    }

    ChartValueAxis {
        anchors.fill: parent
        ticks: root.valueAxisVisible ? layout.ticks : null
        vertical: true
        plotRect: layout.plotRect
        font: root.axisFont
    }

    BarChartCanvas {
        objectName: "barCanvas"
        anchors.fill: parent
        visible: layout.painted
        bars: layout.paintedBars
        theme: Theme.palette
        color: root.color
        gradientFill: root.gradientFill
        barRadius: root.barRadius
        dimmedOpacity: root.dimmedOpacity
    }

    Repeater {
        model: layout.barItems
        Rectangle {
            id: bar
            required property int sourceIndex
            required property real itemX
            required property real itemY
            required property real itemWidth
            required property real itemHeight
            required property string colorName
            required property color itemColor
            required property real baseOpacity
            required property bool lit
            objectName: "bar" + sourceIndex
            readonly property color fill: colorName.length > 0 ? Theme.palette.appColor(colorName)
                                        : itemColor.a > 0 ? itemColor : root.color
            x: itemX
            y: itemY
            width: itemWidth
            height: itemHeight
            radius: Math.min(root.barRadius, itemWidth / 2, itemHeight / 2)
            color: fill
            gradient: root.gradientFill ? fade : null
            opacity: baseOpacity * (lit ? 1 : root.dimmedOpacity)

            Gradient {
                id: fade
                GradientStop { position: 0; color: bar.fill }
                GradientStop { position: 1; color: Theme.withAlpha(bar.fill, 0.55) }
            }
        }
    }

    Repeater {
        model: layout.hasValueLabels ? layout.barItems : null
        Text {
            required property real itemX
            required property real itemY
            required property real itemWidth
            required property string label
            required property bool lit
            x: itemX + itemWidth / 2 - implicitWidth / 2
            y: itemY - implicitHeight - 4
            text: label
            textFormat: Text.PlainText
            font: root.valueLabelFont
            color: Theme.textTertiary
            opacity: lit ? 1 : root.dimmedOpacity
        }
    }

    DateAxis {
        id: dateAxis
        visible: root.hourMarks.length === 0 && layout.hasNames
        width: root.width
        y: layout.plotRect.y + layout.plotRect.height + 4
        labels: visible ? layout.names : []
        slots: layout.positions.length > 0 ? Charts.Values : Charts.Bands
        values: layout.positions
        domainMin: layout.bandDomainMin
        domainMax: layout.bandDomainMax
        plotX: layout.plotRect.x
        plotWidth: layout.plotRect.width
        stride: root.xLabelStride
        font: root.axisFont
    }

    HourAxis {
        id: hourAxis
        visible: root.hourMarks.length > 0
        width: root.width
        y: layout.plotRect.y + layout.plotRect.height + 4
        marks: root.hourMarks
        domainMin: layout.bandDomainMin
        domainMax: layout.bandDomainMax
        plotX: layout.plotRect.x
        plotWidth: layout.plotRect.width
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
                root.barClicked(index)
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
