import QtQuick
import Kelvra.Kit
import Kelvra.Dashboards

// The distribution ring over the kit's DonutChart. `slices` holds one entry
// per legend row, in order: {id, value (seconds), colorName (stored app or
// category name; "Other" is the remainder's colour), label (shown name),
// valueLabel, tooltipTitle, tooltipValue}. Only finite values above 0 get a
// segment; every entry keeps its legend row. Hovering a segment shows its
// name, time and share of the ring.
Item {
    id: root

    property var slices: []
    property real ringSize: 118
    property string legendPlacement: "trailing"
    property real legendMaxWidth: 180
    property real spacing: 16
    property string accessibleName: "Distribution"
    readonly property alias hoveredIndex: chart.hoveredIndex

    implicitWidth: chart.implicitWidth
    implicitHeight: chart.implicitHeight

    function field(name) {
        const list = []
        for (let i = 0; i < root.slices.length; ++i)
            list.push(root.slices[i][name])
        return list
    }

    DonutChart {
        id: chart
        width: root.width
        height: root.height
        accessibleName: root.accessibleName
        ringSize: root.ringSize
        legendPlacement: root.legendPlacement
        legendMaxWidth: root.legendMaxWidth
        spacing: root.spacing
        values: root.field("value")
        colorNames: root.field("colorName")
        labels: root.field("label")
        valueLabels: root.field("valueLabel")
        tooltipTitles: root.field("tooltipTitle")
        tooltipValues: root.field("tooltipValue")
    }
}
