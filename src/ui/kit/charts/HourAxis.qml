pragma ComponentBehavior: Bound
import QtQuick
import Kelvra.Kit

// Hour labels ("12a", "6a", "12p", "6p") at the hours in `marks` on an axis
// that shows the hours domainMin...domainMax over plotWidth (by default the
// 24 bands of a day, -0.5...23.5, so a label sits on its hour's centre).
Item {
    id: axis

    property var marks: [0, 6, 12, 18]
    property real domainMin: -0.5
    property real domainMax: 23.5
    property real plotX: 0
    property real plotWidth: width
    property font font: ThemeFont.caption
    property color color: Theme.textTertiary

    implicitWidth: 200
    implicitHeight: layout.labelHeight

    AxisLabelLayout {
        id: layout
        hourMarks: axis.marks
        domainMin: axis.domainMin
        domainMax: axis.domainMax
        length: axis.plotWidth
        offset: axis.plotX
        extent: axis.width
        font: axis.font
        gap: 2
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
