pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelvra.Kit

// A ring of slices, clockwise from the top, in list order, with a legend
// beside it ("trailing") or under it ("below"), or none. Only values that
// are finite and above 0 get an arc; every slice gets a legend row (an app
// with 0 s still has its row). Hovering a slice shows the tooltip (and dims
// the other slices when dimmedOpacity < 1); a click emits sliceClicked.
Item {
    id: root

    // Data: one row per slice and legend row (value, name shown as it is,
    // valueLabel such as "1h 5m", colorName — an app or category name, "Other"
    // takes appColorOther — or color, tooltipTitle, tooltipValue).
    property list<chartBar> slices

    // Look.
    property real ringSize: 118
    property real ringFraction: 0.42
    property real gapDegrees: 0
    property string legendPlacement: "trailing"  // "trailing", "below" or "none"
    property real legendMaxWidth: 180
    property real spacing: 16
    property real dimmedOpacity: 1
    property int selectedIndex: -1
    property font legendFont: ThemeFont.captionMedium
    property font legendValueFont: ThemeFont.caption
    property string accessibleName: "Donut chart"

    readonly property alias hoveredIndex: layout.hoveredIndex
    readonly property string tooltipTitle: hoveredIndex >= 0 && hoveredIndex < slices.length ? slices[hoveredIndex].tooltipTitle : ""
    readonly property string tooltipValue: hoveredIndex >= 0 && hoveredIndex < slices.length ? slices[hoveredIndex].tooltipValue : ""
    readonly property bool legendBelow: legendPlacement === "below"
    readonly property bool legendShown: legendPlacement !== "none" && slices.length > 0

    signal sliceClicked(int index)

    // A named slice has its name's colour, the same in every view.
    function colorAt(index) {
        if (index < slices.length && slices[index].colorName.length > 0)
            return Theme.palette.appColor(slices[index].colorName)
        const own = layout.explicitColor(index)
        return own.a > 0 ? own : Theme.accent
    }

    implicitWidth: legendBelow || !legendShown ? ringSize : ringSize + spacing + legendMaxWidth
    implicitHeight: legendBelow ? ringSize + (legendShown ? spacing + legend.implicitHeight : 0)
                                : Math.max(ringSize, legendShown ? legend.implicitHeight : 0)

    // A chart hidden under the pointer (a tab switched, a card collapsed)
    // hears no leave: it lets go of its hover, read-out and dimming included.
    onVisibleChanged: if (!visible) layout.clearHover()

    Accessible.role: Accessible.Chart
    Accessible.name: accessibleName
    Accessible.description: tooltip.visible ? tooltip.Accessible.name : ""

    Item {
        id: ring
        x: root.legendBelow || !root.legendShown ? (root.width - width) / 2 : 0
        y: root.legendBelow ? 0 : (root.height - height) / 2
        width: Math.min(root.ringSize, root.width)
        height: width

        DonutChartLayout {
            id: layout
            width: ring.width
            height: ring.height
            slices: root.slices
            ringFraction: root.ringFraction
            gapDegrees: root.gapDegrees
            selectedIndex: root.selectedIndex
        }

        // One layer for all arcs, multisampled for smooth edges.
        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4

            Repeater {
                model: layout.arcs
                Shape {
                    id: arc
                    required property int sourceIndex
                    required property real startAngle
                    required property real sweepAngle
                    required property bool lit
                    anchors.fill: parent
                    opacity: lit ? 1 : root.dimmedOpacity
                    ShapePath {
                        strokeWidth: layout.lineWidth
                        strokeColor: root.colorAt(arc.sourceIndex)
                        fillColor: "transparent"
                        capStyle: ShapePath.FlatCap
                        joinStyle: ShapePath.RoundJoin
                        PathAngleArc {
                            centerX: layout.centerX
                            centerY: layout.centerY
                            radiusX: layout.radius
                            radiusY: layout.radius
                            startAngle: arc.startAngle
                            sweepAngle: arc.sweepAngle
                        }
                    }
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
                    root.sliceClicked(index)
            }
        }
    }

    Column {
        id: legend
        objectName: "legend"
        visible: root.legendShown
        x: root.legendBelow ? 0 : ring.width + root.spacing
        y: root.legendBelow ? ring.height + root.spacing : (root.height - height) / 2
        width: root.legendBelow ? root.width : Math.min(root.legendMaxWidth, Math.max(0, root.width - x))
        spacing: 5

        Repeater {
            model: root.legendShown ? root.slices : []
            Item {
                id: legendRow
                required property int index
                required property chartBar modelData
                width: legend.width
                implicitWidth: 7 + 6 + nameText.implicitWidth + 12 + valueText.implicitWidth
                height: Math.max(nameText.implicitHeight, valueText.implicitHeight)

                Rectangle {
                    width: 7
                    height: 7
                    radius: 3.5
                    anchors.verticalCenter: parent.verticalCenter
                    color: root.colorAt(legendRow.index)
                }
                Text {
                    id: nameText
                    x: 13
                    width: Math.max(0, Math.min(implicitWidth, legendRow.width - x - valueText.implicitWidth - 8))
                    anchors.verticalCenter: parent.verticalCenter
                    text: legendRow.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: root.legendFont
                    color: Theme.textPrimary
                }
                Text {
                    id: valueText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: legendRow.modelData.valueLabel
                    textFormat: Text.PlainText
                    font: root.legendValueFont
                    color: Theme.textSecondary
                }
            }
        }
    }

    ChartTooltip {
        id: tooltip
        objectName: "tooltip"
        shown: root.hoveredIndex >= 0 && hover.hovered
        title: root.tooltipTitle
        value: root.tooltipValue
        anchor: Qt.point(ring.x + hover.point.position.x, ring.y + hover.point.position.y)
    }
}
