pragma ComponentBehavior: Bound
import QtQuick
import Kelvra.Kit

// Horizontal bars in equal bands, one per row of `bars`, top to bottom in
// list order: the names on the leading side (one line, elided), each bar's
// value label after its end, and (valueAxisVisible) a value axis with grid
// lines below. Hovering a bar shows the tooltip and dims the others to
// dimmedOpacity (bars sharing its key stay lit); a click emits barClicked.
Item {
    id: root

    // Data: one row per bar (value, name, key, colorName or color, opacity,
    // valueLabel after it, tooltipTitle, tooltipValue).
    property list<chartBar> bars

    // Look.
    property color color: Theme.accent
    property real barRadius: 4
    property real bandFill: 0.7
    property real maxBarHeight: 22
    property real valueMax: 0
    property real minimumStep: 0
    property int valueFormat: Charts.Hours
    property bool valueAxisVisible: false
    property real dimmedOpacity: 0.28
    property int selectedIndex: -1
    property font nameFont: ThemeFont.caption
    // Names sit at the start of their column, or against their bars.
    property int nameAlignment: Text.AlignLeft
    property font valueLabelFont: ThemeFont.caption
    property font axisFont: ThemeFont.caption
    property string accessibleName: "Bar chart"

    readonly property alias hoveredIndex: layout.hoveredIndex
    readonly property alias plotRect: layout.plotRect
    readonly property string tooltipTitle: hoveredIndex >= 0 && hoveredIndex < bars.length ? bars[hoveredIndex].tooltipTitle : ""
    readonly property string tooltipValue: hoveredIndex >= 0 && hoveredIndex < bars.length ? bars[hoveredIndex].tooltipValue : ""

    signal barClicked(int index)

    implicitWidth: 320
    implicitHeight: 150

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
        orientation: Charts.Horizontal
        bars: root.bars
        valueMax: root.valueMax
        minimumStep: root.minimumStep
        valueFormat: root.valueFormat
        valueAxisVisible: root.valueAxisVisible
        bandFill: root.bandFill
        maxThickness: root.maxBarHeight
        nameFont: root.nameFont
        labelFont: root.valueLabelFont
        axisFont: root.axisFont
        selectedIndex: root.selectedIndex
    }

    ChartValueAxis {
        anchors.fill: parent
        ticks: root.valueAxisVisible ? layout.ticks : null
        vertical: false
        plotRect: layout.plotRect
        font: root.axisFont
    }

    Repeater {
        model: layout.barItems
        Item {
            id: row
            required property int sourceIndex
            required property real itemX
            required property real itemY
            required property real itemWidth
            required property real itemHeight
            required property string name
            required property string label
            required property string colorName
            required property color itemColor
            required property real baseOpacity
            required property bool lit

            objectName: "bar" + sourceIndex
            x: 0
            y: itemY
            width: root.width
            height: itemHeight
            opacity: baseOpacity * (lit ? 1 : root.dimmedOpacity)

            Text {
                width: Math.max(0, row.itemX - 8)
                anchors.verticalCenter: parent.verticalCenter
                text: row.name
                textFormat: Text.PlainText
                horizontalAlignment: root.nameAlignment
                elide: Text.ElideRight
                maximumLineCount: 1
                font: root.nameFont
                color: Theme.textSecondary
            }
            Rectangle {
                objectName: "barFill"
                x: row.itemX
                width: row.itemWidth
                height: row.itemHeight
                radius: Math.min(root.barRadius, width / 2, height / 2)
                color: row.colorName.length > 0 ? Theme.palette.appColor(row.colorName)
                     : row.itemColor.a > 0 ? row.itemColor : root.color
            }
            Text {
                x: row.itemX + row.itemWidth + 4
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                textFormat: Text.PlainText
                font: root.valueLabelFont
                color: Theme.textTertiary
            }
        }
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
