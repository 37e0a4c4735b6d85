pragma ComponentBehavior: Bound
import QtQuick
import Kelvra.Kit

// QStringList and QList<QString> are one type; Qt 6.4's qmllint tells them apart.

// The labels under a category or date axis: one label per slot (a bar's band
// or a trend's point), every k-th shown so that none touch, k at least
// `stride` (a screen's "one date every N days"). Empty labels are skipped.
// Lay it under the plot with plotX and plotWidth matching the plot.
Item {
    id: axis

    property list<string> labels
    property int slots: Charts.Bands
    // With Charts.Values: the data value of each label on domainMin...domainMax.
    property var values: []
    property real domainMin: 0
    property real domainMax: 0
    property real plotX: 0
    property real plotWidth: width
    property int stride: 1
    property font font: ThemeFont.caption
    property color color: Theme.textTertiary

    implicitWidth: 200
    implicitHeight: layout.labelHeight

    AxisLabelLayout {
        id: layout
        slots: axis.slots
        labels: axis.labels // qmllint disable type
        values: axis.values
        domainMin: axis.domainMin
        domainMax: axis.domainMax
        length: axis.plotWidth
        offset: axis.plotX
        extent: axis.width
        stride: axis.stride
        font: axis.font
    }

    Repeater {
        model: layout.marks
        Text {
            required property real itemX
            required property real itemWidth
            required property string label
            x: itemX
            width: itemWidth
            horizontalAlignment: Text.AlignHCenter
            text: label
            textFormat: Text.PlainText
            font: axis.font
            color: axis.color
        }
    }
}
