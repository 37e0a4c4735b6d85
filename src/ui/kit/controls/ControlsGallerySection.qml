import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// The form controls for the kit gallery: every control at rest, selected,
// with an error and disabled, and the popups (calendar, menu, dialogs) open
// beside them so a picture shows them all. The controls work: the gallery
// keeps their values.
GlassCard {
    id: section

    // Open the calendar, the menu and the dialogs as previews once the
    // section is in a window, and give one switch the keyboard to show the
    // focus ring. The popups stay open when the window goes: closing popups
    // while their window is torn down is not safe.
    property bool showsOpenPopups: true
    property bool popupsShown: false

    function showPopupsOnceInWindow() {
        if (showsOpenPopups && Window.window !== null && !popupsShown) {
            popupsShown = true
            datePicker.openCalendar()
            focusExample.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    Window.onWindowChanged: showPopupsOnceInWindow()
    Component.onCompleted: showPopupsOnceInWindow()

    QtObject {
        id: state
        property bool autoScroll: true
        property bool pauseOnHover: false
        property bool includeWeekends: true
        property bool keyboardFocus: true
        property string nameDisplay: "short"
        property string blockType: "domain"
        property string tab: "heatmap"
        property real retention: 14
        property real retries: 3
        property real timeout: 30
        property string startDate: "2024-03-05"
        property int scheduleHour: 8
        property int scheduleMinute: 0
        property string copiedText: ""
    }

    QtObject {
        id: previewClipboard
        function copyToClipboard(text) { state.copiedText = text }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: Theme.textTertiary
    }

    ColumnLayout {
        width: parent.width
        spacing: 16

        SectionTitle { text: "Form controls" }

        RowLayout {
            spacing: 32

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10
                Caption { text: "Switches and check boxes" }
                KitSwitch {
                    text: "Auto-scroll"
                    isOn: state.autoScroll
                    onToggledTo: function(isOn) { state.autoScroll = isOn }
                }
                KitSwitch {
                    text: "Pause on Hover"
                    isOn: state.pauseOnHover
                    enabled: state.autoScroll
                    onToggledTo: function(isOn) { state.pauseOnHover = isOn }
                }
                KitSwitch { text: "Disabled"; isOn: true; enabled: false }
                KitSwitch {
                    id: focusExample
                    text: "Keyboard focus"
                    isOn: state.keyboardFocus
                    onToggledTo: function(isOn) { state.keyboardFocus = isOn }
                }
                KitCheckBox {
                    text: "Include weekends"
                    isChecked: state.includeWeekends
                    onToggledTo: function(isChecked) { state.includeWeekends = isChecked }
                }
                KitCheckBox { text: "Some apps"; isPartiallyChecked: true }
                KitCheckBox { text: "Disabled"; enabled: false }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10
                Caption { text: "Pickers" }
                KitPopUpPicker {
                    accessibleName: "App Name Display"
                    options: [{ value: "short", title: "Short Name" }, { value: "full", title: "Application ID" }]
                    value: state.nameDisplay
                    onPicked: function(value) { state.nameDisplay = value }
                }
                KitPopUpPicker {
                    accessibleName: "Menu Bar Style"
                    options: [{ value: "clockAndTime", title: "Clock + Time" }]
                    value: "clockAndTime"
                    enabled: false
                }
                KitSegmentedPicker {
                    Layout.preferredWidth: 260
                    accessibleName: "Block type"
                    options: ["domain", "app"]
                    value: state.blockType
                    titleFor: function(option) { return option === "domain" ? "Website" : "App" }
                    symbolFor: function(option) { return option === "domain" ? "globe" : "app.fill" }
                    onPicked: function(value) { state.blockType = value }
                }
                KitSegmentedPicker {
                    accessibleName: "Tab"
                    options: ["heatmap", "words", "intensity"]
                    value: state.tab
                    titleFor: function(option) { return option.charAt(0).toUpperCase() + option.slice(1) }
                    onPicked: function(value) { state.tab = value }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10
                Caption { text: "Numbers, dates and times" }
                RowLayout {
                    spacing: 10
                    KitSlider {
                        Layout.preferredWidth: 160
                        accessibleName: "Keep raw events for"
                        from: 1
                        to: 30
                        stepSize: 1
                        value: state.retention
                        onMoved: function(value) { state.retention = Math.trunc(value) }
                    }
                    Caption { text: state.retention + " days" }
                }
                KitStepper {
                    accessibleName: "Retries"
                    from: 0
                    to: 5
                    value: state.retries
                    textFromValue: function(value) { return "Retries: " + value }
                    onStepped: function(value) { state.retries = value }
                }
                KitStepper {
                    accessibleName: "Timeout"
                    from: 5
                    to: 120
                    stepSize: 5
                    value: state.timeout
                    textFromValue: function(value) { return "Timeout: " + Math.round(value) + "s" }
                    onStepped: function(value) { state.timeout = value }
                }
                RowLayout {
                    spacing: 10
                    KitTimePicker {
                        accessibleName: "Time"
                        hour: state.scheduleHour
                        minute: state.scheduleMinute
                        onPicked: function(hour, minute) { state.scheduleHour = hour; state.scheduleMinute = minute }
                    }
                    KitTimePicker {
                        accessibleName: "Time on a 24-hour clock"
                        field.localeName: "de_DE"
                        hour: 17
                        minute: 45
                    }
                }
            }
        }

        RowLayout {
            spacing: 24

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10
                Caption { text: "Fields" }
                KitSearchField {
                    placeholderText: "Search apps..."
                    text: "term"
                }
                KitSearchField {
                    placeholderText: "Search settings"
                    clearable: false
                }
                KitTextField {
                    placeholderText: "example.com"
                    text: "192.168.1.1"
                    errorText: "192.168.1.1 is an IP address. The hosts file can only block names such as example.com."
                }
                KitTextField {
                    placeholderText: "example.com"
                    text: "news.example.com"
                    noteText: "Blocks news.example.com"
                }
                KitTextField {
                    placeholderText: "Disabled"
                    enabled: false
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10
                Caption { text: "Multi-line text" }
                KitTextArea {
                    Layout.preferredWidth: 280
                    placeholderText: "Notes"
                    text: "A longer text wraps inside the field and scrolls once it is taller than the field."
                }
                Caption { text: "Busy and copy" }
                RowLayout {
                    spacing: 12
                    KitBusyIndicator {}
                    KitBusyIndicator { width: 14; height: 14 }
                    KitCopyButton {
                        textToCopy: "kelvra today --json"
                        copier: previewClipboard
                    }
                    KitCopyButton { textToCopy: "unreachable" }
                }
                Caption { text: "Buttons" }
                RowLayout {
                    spacing: 10
                    PrimaryButton { text: "Add & block"; enabled: false }
                    SecondaryButton { text: "Cancel"; enabled: false }
                }
                RowLayout {
                    spacing: 10
                    KitButton { text: "Reveal" }
                    KitButton { text: "Copy"; symbol: "doc.on.doc" }
                    KitButton { text: "Delete"; symbol: "trash"; destructive: true }
                    KitButton { text: "Install"; prominent: true }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10
                Caption { text: "Date picker" }
                KitDatePicker {
                    id: datePicker
                    accessibleName: "Start date"
                    date: state.startDate
                    minimumDate: "2024-02-20"
                    maximumDate: "2024-03-20"
                    onPicked: function(date) { state.startDate = date }
                }
                // Room for the open calendar.
                Item { implicitWidth: 250; implicitHeight: 250 }
            }
        }

        Caption { text: "Context menu, confirmation (destructive) and alert" }
        RowLayout {
            spacing: 24

            Item {
                id: menuSlot
                implicitWidth: 200
                implicitHeight: 150
            }
            Item {
                id: confirmationSlot
                implicitWidth: 420
                implicitHeight: 150
            }
            Item {
                id: alertSlot
                implicitWidth: 380
                implicitHeight: 150
            }
        }
    }

    KitContextMenu {
        parent: menuSlot
        visible: section.popupsShown
        closePolicy: Popup.NoAutoClose
        KitMenuItem { text: "Open in Browser" }
        KitMenuItem { text: "Copy Address" }
        KitMenuSeparator {}
        KitMenuItem { text: "Delete"; enabled: false }
    }

    KitConfirmationDialog {
        parent: confirmationSlot
        visible: section.popupsShown
        modal: false
        closePolicy: Popup.NoAutoClose
        title: "Delete persisted web history?"
        message: "This removes only kelvra's local web history archive. It does not change any browser's own history."
        confirmText: "Delete"
        destructive: true
    }

    KitAlert {
        parent: alertSlot
        visible: section.popupsShown
        modal: false
        closePolicy: Popup.NoAutoClose
        title: "Export failed"
        message: "The folder could not be written."
    }

}
