pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// A compact date field that opens a calendar popover below it. Days are ISO
// texts ("2024-03-05", see CalendarMonth): `date` is shown as given, a pick
// is reported through picked(), and only days inside
// [minimumDate, maximumDate] can be picked. The calendar starts its weeks on
// the locale's first weekday. In the calendar, arrows move by a day or a week,
// Page Up and Page Down by a month, Enter or Space picks, Escape closes.
AbstractButton {
    id: control

    property string date: ""
    property string minimumDate: ""
    property string maximumDate: ""
    property string accessibleName: ""
    readonly property alias calendar: month
    readonly property alias popup: popover

    signal picked(string date)

    function openCalendar() {
        popover.focusedDay = month.initialDay(date)
        month.showMonthOf(popover.focusedDay)
        popover.open()
    }
    function pick(day) {
        if (!month.isSelectable(day))
            return
        popover.close()
        if (day !== date)
            picked(day)
    }
    function moveFocusedDay(day) {
        if (day === "")
            return
        popover.focusedDay = day
        popover.keyboardUsed = true
        month.showMonthOf(day)
    }

    implicitWidth: Math.max(120, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10
    font: ThemeFont.control
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    onClicked: {
        if (popover.visible) {
            popover.close()
        } else {
            popover.keyboardUsed = false
            openCalendar()
        }
    }
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Down) {
            openCalendar()
            popover.keyboardUsed = true
            event.accepted = true
        }
    }

    Accessible.role: Accessible.ComboBox
    Accessible.name: accessibleName
    Accessible.description: month.dayDescription

    CalendarMonth {
        id: month
        day: control.date
        minimumDate: control.minimumDate
        maximumDate: control.maximumDate
    }

    contentItem: Row {
        spacing: 6

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "calendar"
            color: Theme.textSecondary
        }

        Text {
            objectName: "dateLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: month.dayText
            textFormat: Text.PlainText
            font: control.font
            color: Theme.textPrimary
        }
    }

    background: Rectangle {
        radius: 6
        color: control.down ? Theme.surfaceAlt : Theme.surface
        border.width: 1
        border.color: popover.visible ? Theme.accent : Theme.border

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }

    component NavigationButton: AbstractButton {
        id: navigation
        property string symbol
        width: 24
        height: 24
        focusPolicy: Qt.NoFocus

        Accessible.role: Accessible.Button
        Accessible.name: text

        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                width: 11
                height: 11
                name: navigation.symbol
                color: Theme.textSecondary
            }
        }
        background: Rectangle {
            radius: 5
            color: navigation.hovered ? Theme.surfaceAlt : "transparent"
        }
    }

    Popup {
        id: popover
        objectName: "calendarPopover"

        // The day the keyboard is on; drawn with a ring once a key moved it.
        property string focusedDay: ""
        property bool keyboardUsed: false

        y: control.height + 4
        padding: 12
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: control.forceActiveFocus(keyboardUsed ? Qt.TabFocusReason : Qt.PopupFocusReason)

        background: Rectangle {
            radius: 10
            color: Theme.surface
            border.width: 1
            border.color: Theme.border
        }

        contentItem: FocusScope { // qmllint disable deferred-property-id
            implicitWidth: sheet.implicitWidth
            implicitHeight: sheet.implicitHeight
            focus: true

            Keys.onPressed: function(event) {
                switch (event.key) {
                case Qt.Key_Left: control.moveFocusedDay(month.addDays(popover.focusedDay, -1)); break
                case Qt.Key_Right: control.moveFocusedDay(month.addDays(popover.focusedDay, 1)); break
                case Qt.Key_Up: control.moveFocusedDay(month.addDays(popover.focusedDay, -7)); break
                case Qt.Key_Down: control.moveFocusedDay(month.addDays(popover.focusedDay, 7)); break
                case Qt.Key_PageUp: control.moveFocusedDay(month.addMonths(popover.focusedDay, -1)); break
                case Qt.Key_PageDown: control.moveFocusedDay(month.addMonths(popover.focusedDay, 1)); break
                case Qt.Key_Return:
                case Qt.Key_Enter:
                case Qt.Key_Space: control.pick(popover.focusedDay); break
                default: return
                }
                event.accepted = true
            }

            Column {
                id: sheet
                spacing: 8

                Item {
                    width: days.width
                    height: 24

                    Text {
                        objectName: "monthTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 4
                        text: month.title
                        textFormat: Text.PlainText
                        font: ThemeFont.sectionTitle
                        color: Theme.textPrimary
                    }

                    Row {
                        anchors.right: parent.right
                        spacing: 2

                        NavigationButton {
                            objectName: "previousMonthButton"
                            symbol: "chevron.left"
                            text: "Previous Month"
                            onClicked: month.showAdjacentMonth(-1)
                        }
                        NavigationButton {
                            objectName: "nextMonthButton"
                            symbol: "chevron.right"
                            text: "Next Month"
                            onClicked: month.showAdjacentMonth(1)
                        }
                    }
                }

                Row {
                    Repeater {
                        model: month.weekdayNames

                        Text {
                            required property string modelData
                            width: 32
                            text: modelData
                            textFormat: Text.PlainText
                            font: ThemeFont.caption
                            color: Theme.textTertiary
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }

                Grid {
                    id: days
                    objectName: "dayGrid"
                    columns: 7
                    rowSpacing: 2

                    Repeater {
                        model: month.cells

                        AbstractButton {
                            id: cell

                            required property var modelData
                            readonly property bool isSelected: modelData.date === control.date
                            readonly property bool isFocused: modelData.date === popover.focusedDay

                            objectName: "day_" + modelData.date
                            width: 32
                            height: 28
                            enabled: modelData.selectable
                            focusPolicy: Qt.NoFocus
                            hoverEnabled: true
                            onClicked: control.pick(modelData.date)

                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.name
                            Accessible.selected: isSelected

                            contentItem: Text {
                                text: cell.modelData.day
                                textFormat: Text.PlainText
                                font: ThemeFont.control
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: cell.isSelected ? Theme.activeButtonText
                                     : !cell.enabled ? Theme.disabledText
                                     : cell.modelData.inMonth ? Theme.textPrimary : Theme.textTertiary
                            }

                            background: Rectangle {
                                radius: 6
                                color: cell.isSelected ? Theme.accent
                                     : cell.hovered ? Theme.surfaceAlt : "transparent"

                                KitFocusRing {
                                    gap: 1
                                    targetRadius: parent.radius
                                    visible: cell.isFocused && popover.keyboardUsed
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
