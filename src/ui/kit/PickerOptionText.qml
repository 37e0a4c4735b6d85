import QtQuick
import Kelvra.Kit

// A function a user of this component supplies is held in a var property (QML 6.4
// has no function-typed property); calling it is intended.

// The label of one option of a segmented picker, shown verbatim and tagged
// with its option: two options with equal titles stay apart.
SegmentedButton {
    id: control

    property var option
    property var selection
    // Gives an option's title.
    property var titleFor: function(value) { return String(value) }

    signal picked(var option)

    text: titleFor(option) // qmllint disable type
    isSelected: selection !== undefined && selection !== null && selection === option
    onClicked: picked(option)
}
