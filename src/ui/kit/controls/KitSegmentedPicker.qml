pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.
// A function a user of this component supplies is held in a var property (QML 6.4
// has no function-typed property); calling it is intended.

// A choice among a few values drawn as equal segments, each a PickerOptionText
// with an optional leading symbol. It shows `value` as given and reports a
// choice through picked(). The picker is one Tab stop: Left and Right pick the
// neighbouring option, a click picks a segment.
Control {
    id: control

    // The values to choose from, in order (texts, numbers or enum values).
    property var options: []
    property var value
    property var titleFor: function(option) { return String(option) }
    // The symbol name that leads an option's title, "" for none.
    property var symbolFor: function(option) { return "" }
    property color tint: Theme.accent
    property string accessibleName: ""

    readonly property int selectedIndex: options.indexOf(value)
    readonly property real segmentWidth: segments.count > 0
        ? (availableWidth - spacing * (segments.count - 1)) / segments.count : 0

    signal picked(var value)

    function pickAt(index) {
        if (enabled && index >= 0 && index < options.length && index !== selectedIndex)
            picked(options[index])
    }
    function measureSegments() {
        let widest = 0
        let tallest = 0
        for (let i = 0; i < segments.count; ++i) {
            const item = segments.itemAt(i)
            if (item) {
                widest = Math.max(widest, item.implicitWidth)
                tallest = Math.max(tallest, item.implicitHeight)
            }
        }
        measured.widest = widest
        measured.tallest = tallest
    }

    spacing: 4
    padding: 0
    focusPolicy: Qt.StrongFocus
    implicitWidth: measured.widest * segments.count + spacing * Math.max(0, segments.count - 1)
    implicitHeight: measured.tallest

    // What the segments ask for, kept as they come, go and change size. A
    // binding over segments.itemAt() would not do: a screen built a slice at
    // a time creates the segments after the picker, and nothing evaluates
    // such a binding again when they arrive.
    QtObject {
        id: measured
        property real widest: 0
        property real tallest: 0
    }

    Keys.onLeftPressed: pickAt(selectedIndex < 0 ? 0 : selectedIndex - 1)
    Keys.onRightPressed: pickAt(selectedIndex + 1)

    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    contentItem: Row { // qmllint disable deferred-property-id
        spacing: control.spacing

        Repeater {
            id: segments
            model: control.options
            onCountChanged: control.measureSegments()
            onItemAdded: control.measureSegments()
            onItemRemoved: control.measureSegments()

            PickerOptionText {
                required property var modelData
                required property int index

                objectName: "segment_" + index
                width: control.segmentWidth
                option: modelData
                selection: control.value
                titleFor: control.titleFor
                symbol: control.symbolFor(modelData) // qmllint disable type
                tint: control.tint
                focusPolicy: Qt.NoFocus
                onPicked: function(option) { control.pickAt(index) }
                onImplicitWidthChanged: control.measureSegments()
                onImplicitHeightChanged: control.measureSegments()

                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: isSelected
            }
        }
    }

    background: Item {
        KitFocusRing {
            targetRadius: 6
            visible: control.visualFocus
        }
    }
}
