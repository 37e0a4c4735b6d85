import QtQuick
import Kelvra.Kit

// The label of one option of a segmented picker, shown verbatim and tagged
// with its option: two options with equal titles stay apart.
SegmentedButton {
    id: control

    property var option
    property var selection
    // Gives an option's title.
    property var titleFor: function(value) { return String(value) }

    signal picked(var option)

    text: titleFor(option)
    isSelected: selection !== undefined && selection !== null && selection === option
    onClicked: picked(option)
}
