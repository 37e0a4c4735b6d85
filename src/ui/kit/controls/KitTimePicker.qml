import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.
// `picker` is the KitTimePicker a segment belongs to, typed Control because an inline
// component cannot name its enclosing file's type.

// A time of day as a field: hour, minute and, where the locale's clock has 12
// hours, AM/PM, with up and down buttons at its right. It shows `hour` and
// `minute` as given and reports a change through picked(); no date is
// involved. Each part is a Tab stop: Up and Down step it, digits type it
// (moving on when it is complete), Left and Right move between parts. The
// buttons step the part last focused (the hour at first).
Control {
    id: control

    property int hour: 0
    property int minute: 0
    property string accessibleName: ""
    readonly property alias field: editor
    readonly property int minuteOfDay: hour * 60 + minute
    // The part the arrow buttons step: the one focused last.
    property int activeSegment: TimeOfDayField.HourSegment
    readonly property real digitsWidth: digitsMetrics.advanceWidth
    readonly property real periodWidth: Math.max(amMetrics.advanceWidth, pmMetrics.advanceWidth)

    signal picked(int hour, int minute)

    function apply(time) {
        if (enabled && time !== minuteOfDay)
            picked(Math.floor(time / 60), time % 60)
    }
    function segmentItems() {
        return editor.uses24HourClock ? [hourSegment, minuteSegment] : [hourSegment, minuteSegment, periodSegment]
    }
    function focusNeighbour(segment, offset) {
        const items = segmentItems()
        const index = items.indexOf(segment) + offset
        if (index >= 0 && index < items.length)
            items[index].forceActiveFocus(offset > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    implicitWidth: implicitContentWidth
    implicitHeight: 28
    padding: 0
    opacity: enabled ? 1 : 0.45

    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    TimeOfDayField {
        id: editor
        minuteOfDay: control.minuteOfDay
    }

    TextMetrics {
        id: digitsMetrics
        font: ThemeFont.control
        text: "00"
    }
    TextMetrics {
        id: amMetrics
        font: ThemeFont.control
        text: editor.amText
    }
    TextMetrics {
        id: pmMetrics
        font: ThemeFont.control
        text: editor.pmText
    }

    component Segment: Control {
        id: segment

        // The time picker it belongs to: an inline component does not see
        // the ids of its file.
        property Control picker
        property int kind: TimeOfDayField.HourSegment
        property string display
        property string title

        implicitWidth: (kind === TimeOfDayField.PeriodSegment ? picker.periodWidth : picker.digitsWidth) + 6 // qmllint disable type
        implicitHeight: 20
        padding: 0
        focusPolicy: Qt.StrongFocus
        onActiveFocusChanged: {
            if (activeFocus)
                picker.activeSegment = kind
            else
                picker.field.endTyping()
        }

        Keys.onPressed: function(event) {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                picker.apply(picker.field.stepped(kind, picker.minuteOfDay, event.key === Qt.Key_Up ? 1 : -1))
            } else if (event.key === Qt.Key_Left) {
                picker.focusNeighbour(segment, -1)
            } else if (event.key === Qt.Key_Right) {
                picker.focusNeighbour(segment, 1)
            } else if (event.text.length === 1 && event.text >= "0" && event.text <= "9") {
                picker.apply(picker.field.typedDigit(kind, picker.minuteOfDay, Number(event.text)))
                if (kind !== TimeOfDayField.PeriodSegment && !picker.field.awaitingDigit)
                    picker.focusNeighbour(segment, 1)
            } else if (kind === TimeOfDayField.PeriodSegment && event.text.length === 1
                       && event.text.toLowerCase() !== event.text.toUpperCase()) {
                picker.apply(picker.field.typedPeriodLetter(picker.minuteOfDay, event.text))
            } else {
                return
            }
            event.accepted = true
        }

        TapHandler {
            onTapped: segment.forceActiveFocus(Qt.MouseFocusReason)
        }

        Accessible.role: Accessible.SpinBox
        Accessible.name: title
        Accessible.description: display
        Accessible.onIncreaseAction: picker.apply(picker.field.stepped(kind, picker.minuteOfDay, 1)) // qmllint disable type
        Accessible.onDecreaseAction: picker.apply(picker.field.stepped(kind, picker.minuteOfDay, -1)) // qmllint disable type

        contentItem: Text {
            text: segment.display
            textFormat: Text.PlainText
            font: ThemeFont.control
            color: segment.activeFocus ? Theme.activeButtonText : Theme.textPrimary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            radius: 3
            color: segment.activeFocus ? Theme.accent : "transparent"
        }
    }

    component ArrowButton: AbstractButton {
        id: arrow
        property Control picker
        property int direction: 1
        width: 18
        height: 13
        focusPolicy: Qt.NoFocus
        autoRepeat: true
        opacity: down ? 0.6 : 1
        onClicked: picker.apply(picker.field.stepped(picker.activeSegment, picker.minuteOfDay, direction)) // qmllint disable type

        Accessible.role: Accessible.Button
        Accessible.name: text

        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                width: 9
                height: 9
                name: "chevron.down"
                rotation: arrow.direction > 0 ? 180 : 0
                color: Theme.textSecondary
            }
        }
    }

    contentItem: Row { // qmllint disable deferred-property-id
        spacing: 4

        Rectangle {
            id: box
            anchors.verticalCenter: parent.verticalCenter
            width: fields.implicitWidth + 12
            height: 28
            radius: 6
            color: Theme.surface
            border.width: 1
            border.color: Theme.border

            Row {
                id: fields
                anchors.centerIn: parent
                spacing: 1

                Segment {
                    id: hourSegment
                    objectName: "hourSegment"
                    picker: control
                    kind: TimeOfDayField.HourSegment
                    title: "Hour"
                    display: editor.hourText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    textFormat: Text.PlainText
                    font: ThemeFont.control
                    color: Theme.textSecondary
                }
                Segment {
                    id: minuteSegment
                    objectName: "minuteSegment"
                    picker: control
                    kind: TimeOfDayField.MinuteSegment
                    title: "Minute"
                    display: editor.minuteText
                }
                Item {
                    width: 3
                    height: 1
                    visible: periodSegment.visible
                }
                Segment {
                    id: periodSegment
                    objectName: "periodSegment"
                    picker: control
                    kind: TimeOfDayField.PeriodSegment
                    title: "AM/PM"
                    display: editor.periodText
                    visible: !editor.uses24HourClock
                }
            }

            KitFocusRing {
                targetRadius: parent.radius
                visible: hourSegment.visualFocus || minuteSegment.visualFocus || periodSegment.visualFocus
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            ArrowButton {
                objectName: "upButton"
                picker: control
                direction: 1
                text: "Later"
            }
            ArrowButton {
                objectName: "downButton"
                picker: control
                direction: -1
                text: "Earlier"
            }
        }
    }
}
