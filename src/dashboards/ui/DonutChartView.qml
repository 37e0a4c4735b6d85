import QtQuick
import Kelvra.Kit
import Kelvra.Dashboards

// The distribution ring over the kit's DonutChart. `slices` holds one row per
// legend row, in order: value (seconds), key (stored name or "__other"),
// colorName (stored app or category name; "Other" is the remainder's colour),
// name (shown), valueLabel, tooltipTitle, tooltipValue. Only finite values
// above 0 get a segment; every row keeps its legend row. Hovering a segment shows its
// name, time and share of the ring.
Item {
    id: root

    property list<chartBar> slices
    property real ringSize: 118
    property string legendPlacement: "trailing"
    property real legendMaxWidth: 180
    property real spacing: 16
    property string accessibleName: "Distribution"
    readonly property alias hoveredIndex: chart.hoveredIndex

    implicitWidth: chart.implicitWidth
    implicitHeight: chart.implicitHeight

    DonutChart {
        id: chart
        objectName: "donut"
        width: root.width
        height: root.height
        accessibleName: root.accessibleName
        ringSize: root.ringSize
        legendPlacement: root.legendPlacement
        legendMaxWidth: root.legendMaxWidth
        spacing: root.spacing
        slices: root.slices
    }
}
