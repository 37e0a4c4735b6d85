import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Kelvra.Kit

// Each form control driven once by keyboard and once by mouse. The
// components below play the owner: they store what the control asks for
// (unless told to refuse), as a screen's view model does.
Item {
    id: root
    width: 1000
    height: 800

    // Where Tab starts from, so focus reaches a control the way a user's does.
    TextInput {
        id: start
        width: 10
        height: 10
        activeFocusOnTab: true
    }

    Component {
        id: switchComponent
        KitSwitch {
            property bool stored: false
            property bool refuses: false
            y: 40
            text: "Auto-scroll"
            isOn: stored
            onToggledTo: function(isOn) { if (!refuses) stored = isOn }
        }
    }
    Component {
        id: checkBoxComponent
        KitCheckBox {
            property bool stored: false
            y: 40
            text: "Include weekends"
            isChecked: stored
            onToggledTo: function(isChecked) { stored = isChecked }
        }
    }
    Component {
        id: popUpPickerComponent
        KitPopUpPicker {
            id: owner
            y: 40
            accessibleName: "Menu Bar Style"
            options: [{ value: "clockAndTime", title: "Clock + Time" }, { value: "clockOnly", title: "Clock Only" },
                { value: "timeOnly", title: "Time Only" }]
            value: "clockOnly"
            onPicked: function(value) { owner.value = value }
        }
    }
    Component {
        id: segmentedComponent
        KitSegmentedPicker {
            id: owner
            y: 40
            accessibleName: "Block type"
            options: ["domain", "app"]
            value: "domain"
            titleFor: function(option) { return option === "domain" ? "Website" : "App" }
            symbolFor: function(option) { return option === "domain" ? "globe" : "" }
            onPicked: function(value) { owner.value = value }
        }
    }
    Component {
        id: searchComponent
        KitSearchField {
            y: 40
            placeholderText: "Search apps..."
        }
    }
    Component {
        id: textFieldComponent
        KitTextField {
            y: 40
            placeholderText: "example.com"
        }
    }
    Component {
        id: textAreaComponent
        Column {
            y: 40
            property alias area: area
            property alias after: after
            KitTextArea { id: area; placeholderText: "Notes" }
            KitTextField { id: after; placeholderText: "After" }
        }
    }
    Component {
        id: sliderComponent
        KitSlider {
            id: owner
            y: 40
            width: 300
            accessibleName: "Keep raw events for"
            from: 1
            to: 30
            stepSize: 1
            value: 14
            onMoved: function(value) { owner.value = Math.trunc(value) }
        }
    }
    Component {
        id: stepperComponent
        KitStepper {
            id: owner
            y: 40
            accessibleName: "Timeout"
            from: 5
            to: 120
            stepSize: 5
            value: 115
            textFromValue: function(value) { return "Timeout: " + value + "s" }
            onStepped: function(value) { owner.value = value }
        }
    }
    Component {
        id: datePickerComponent
        KitDatePicker {
            id: owner
            y: 40
            accessibleName: "Start date"
            date: "2024-03-05"
            minimumDate: "2024-02-20"
            maximumDate: "2024-04-15"
            calendar.localeName: "en_US"
            onPicked: function(date) { owner.date = date }
        }
    }
    Component {
        id: timePickerComponent
        KitTimePicker {
            id: owner
            y: 40
            accessibleName: "Time"
            field.localeName: "de_DE"
            hour: 8
            minute: 30
            onPicked: function(hour, minute) { owner.hour = hour; owner.minute = minute }
        }
    }
    Component {
        id: dialogComponent
        KitConfirmationDialog {
            title: "Delete persisted web history?"
            message: "This removes only kelvra's local web history archive."
            confirmText: "Delete"
            destructive: true
        }
    }
    Component {
        id: alertComponent
        KitAlert {
            title: "Export failed"
            message: "Unknown error"
        }
    }
    Component {
        id: menuComponent
        KitContextMenu {
            property string chosen: ""
            KitMenuItem { text: "Open in Browser"; onTriggered: chosen = text }
            KitMenuItem { text: "Copy Address"; onTriggered: chosen = text }
            KitMenuSeparator {}
            KitMenuItem { text: "Delete"; enabled: false; onTriggered: chosen = text }
        }
    }
    Component {
        id: menuBarComponent
        KitMenuBar {
            property string chosen: ""
            width: 400
            hoverEnabled: true
            KitContextMenu {
                title: "&File"
                Action { text: "Check for Updates…"; enabled: false; onTriggered: chosen = text }
                KitMenuSeparator {}
                Action { text: "Quit"; shortcut: "Ctrl+Q"; onTriggered: chosen = text }
            }
            KitContextMenu {
                title: "Time &Range"
                Action { text: "Today"; shortcut: "Ctrl+Shift+T"; onTriggered: chosen = text }
                Action { text: "Last 365 Days"; shortcut: "Ctrl+Shift+Y"; onTriggered: chosen = text }
                KitMenuSeparator {}
                Action { text: "Jump to Today"; shortcut: "Ctrl+Shift+J"; onTriggered: chosen = text }
            }
        }
    }
    Component {
        id: busyComponent
        KitBusyIndicator {}
    }
    Component {
        id: copyComponent
        KitCopyButton {
            y: 40
            textToCopy: "kelvra today --json"
        }
    }
    Component {
        id: bareSwitchComponent
        KitSwitch {}
    }
    Component {
        id: bareCheckBoxComponent
        KitCheckBox {}
    }
    Component {
        id: buttonComponent
        KitButton {
            property int presses: 0
            y: 40
            text: "Delete"
            symbol: "trash"
            destructive: true
            onClicked: presses += 1
        }
    }
    Component {
        id: copierComponent
        QtObject {
            property var copies: []
            function copyToClipboard(text) { copies = copies.concat([text]) }
        }
    }
    Component {
        id: iconButtonComponent
        KitIconButton {
            y: 40
            symbol: "trash"
            toolTipText: "Delete block"
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function cleanup() {
            Theme.previewPresetId = ""
            Theme.previewScheme = ""
        }

        function spyOn(target, signalName) {
            return createTemporaryObject(spyComponent, root, { target: target, signalName: signalName })
        }

        // Tab from the starting field onto the control, as a keyboard user does.
        function tabTo(item) {
            start.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(item.activeFocus, "Tab reaches " + item)
        }

        function ring(item) {
            const found = findChild(item, "focusRing")
            verify(found, "a focus ring in " + item)
            return found
        }

        function test_switch() {
            const control = createTemporaryObject(switchComponent, root)
            const requests = spyOn(control, "toggledTo")
            compare(control.Accessible.role, Accessible.CheckBox)
            compare(control.Accessible.name, "Auto-scroll")

            tabTo(control)
            verify(ring(control).visible)
            keyClick(Qt.Key_Space)
            compare(requests.count, 1)
            compare(requests.signalArguments[0][0], true)
            verify(control.checked)
            keyClick(Qt.Key_Return)
            verify(!control.stored)
            verify(!control.checked)

            start.forceActiveFocus()
            mouseClick(control)
            verify(control.stored && control.checked)
            verify(control.activeFocus)
            verify(!ring(control).visible, "no ring after a click")

            // A refused change springs back, and the binding still follows.
            control.refuses = true
            mouseClick(control)
            compare(requests.count, 4)
            verify(control.checked)
            control.stored = false
            verify(!control.checked)
        }

        function test_check_box() {
            const control = createTemporaryObject(checkBoxComponent, root)
            compare(control.Accessible.role, Accessible.CheckBox)
            compare(control.Accessible.name, "Include weekends")
            tabTo(control)
            verify(ring(control).visible)
            keyClick(Qt.Key_Space)
            verify(control.stored)
            compare(control.checkState, Qt.Checked)

            mouseClick(control)
            verify(!control.stored)
            compare(control.checkState, Qt.Unchecked)

            // Partly checked asks to become checked.
            control.isPartiallyChecked = true
            compare(control.checkState, Qt.PartiallyChecked)
            mouseClick(control)
            verify(control.stored)
            compare(control.checkState, Qt.Checked)
        }

        function test_pop_up_picker() {
            const control = createTemporaryObject(popUpPickerComponent, root)
            const picks = spyOn(control, "picked")
            compare(control.Accessible.role, Accessible.ComboBox)
            compare(control.Accessible.name, "Menu Bar Style")
            compare(control.displayText, "Clock Only")

            tabTo(control)
            verify(ring(control).visible)
            keyClick(Qt.Key_Down)
            compare(picks.signalArguments[0][0], "timeOnly")
            compare(control.displayText, "Time Only")
            keyClick(Qt.Key_Space)
            tryVerify(function() { return control.popup.opened })
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !control.popup.visible })
            compare(picks.count, 1)

            mouseClick(control)
            tryVerify(function() { return control.popup.opened })
            tryVerify(function() { return control.popup.contentItem.itemAtIndex(0) !== null })
            mouseClick(control.popup.contentItem.itemAtIndex(0))
            compare(picks.count, 2)
            compare(control.value, "clockAndTime")
            compare(control.currentIndex, 0)

            // A stored value no option has shows no option, until one is picked.
            control.value = "analog"
            compare(control.currentIndex, -1)
            compare(control.displayText, "")

            // Options that arrive later (a loaded app list) show the value.
            control.options = []
            control.value = "clockOnly"
            compare(control.currentIndex, -1)
            control.options = [{ value: "timeOnly", title: "Time Only" }, { value: "clockOnly", title: "Clock Only" }]
            compare(control.currentIndex, 1)
            compare(control.displayText, "Clock Only")
        }

        function test_segmented_picker() {
            const control = createTemporaryObject(segmentedComponent, root)
            const picks = spyOn(control, "picked")
            compare(control.Accessible.name, "Block type")
            const website = findChild(control, "segment_0")
            const app = findChild(control, "segment_1")
            compare(website.symbol, "globe")
            compare(app.symbol, "")
            compare(website.Accessible.role, Accessible.RadioButton)
            verify(website.isSelected)
            compare(website.width, app.width)

            tabTo(control)
            verify(control.background.children[0].visible, "the ring goes around the whole picker")
            keyClick(Qt.Key_Right)
            compare(picks.signalArguments[0][0], "app")
            verify(app.isSelected && !website.isSelected)
            keyClick(Qt.Key_Right) // already the last
            compare(picks.count, 1)

            mouseClick(website)
            compare(picks.count, 2)
            compare(control.value, "domain")
            mouseClick(website) // already selected
            compare(picks.count, 2)
        }

        // A screen after the first is built a slice at a time (an
        // asynchronous incubation), which makes the segments after the
        // picker: it must come out as one built in one go.
        function test_segmented_picker_built_in_slices() {
            const whole = createTemporaryObject(segmentedComponent, root)
            const incubator = segmentedComponent.incubateObject(root, {}, Qt.Asynchronous)
            tryVerify(() => incubator.status === Component.Ready)
            const sliced = incubator.object
            try {
                verify(whole.width > 100 && whole.height > 20, whole.width + " x " + whole.height)
                compare(sliced.width, whole.width)
                compare(sliced.height, whole.height)
                compare(findChild(sliced, "segment_1").x, findChild(whole, "segment_1").x)
                compare(findChild(sliced, "segment_1").width, findChild(whole, "segment_1").width)
            } finally {
                sliced.destroy()
            }
        }

        function test_search_field() {
            const control = createTemporaryObject(searchComponent, root)
            const edits = spyOn(control, "textEdited")
            const clears = spyOn(control, "cleared")
            compare(control.Accessible.role, Accessible.EditableText)
            compare(control.Accessible.name, "Search apps...")
            const clear = findChild(control, "clearButton")
            verify(!clear.visible)

            tabTo(control)
            verify(ring(control).visible)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(control.text, "ab")
            verify(clear.visible)
            keyClick(Qt.Key_Escape)
            compare(control.text, "")
            compare(edits.count, 3)
            compare(clears.count, 1)

            // Deleting by hand is an edit, not a clear.
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_Backspace)
            compare(control.text, "")
            compare(edits.count, 5)
            compare(clears.count, 1)

            control.text = "slack"
            mouseClick(clear)
            compare(control.text, "")
            compare(edits.count, 6)
            compare(clears.count, 2)
            verify(control.activeFocus)

            control.clearable = false
            control.text = "kept"
            verify(!clear.visible)
            keyClick(Qt.Key_Escape)
            compare(control.text, "kept")
        }

        function test_text_field_error_line() {
            const control = createTemporaryObject(textFieldComponent, root)
            const edits = spyOn(control, "textEdited")
            const accepts = spyOn(control, "accepted")
            const field = findChild(control, "field")
            compare(field.Accessible.role, Accessible.EditableText)
            compare(field.Accessible.name, "example.com")

            tabTo(field)
            verify(ring(control).visible)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Return)
            compare(control.text, "x")
            compare(edits.count, 1)
            compare(accepts.count, 1)

            control.noteText = "Blocks x"
            control.errorText = "<b>x</b> is not a valid domain or website URL."
            const line = findChild(control, "errorLine")
            verify(line && line.visible)
            compare(line.textFormat, Text.PlainText)
            compare(line.color, Theme.danger)
            compare(field.Accessible.description, control.errorText)
            control.errorText = ""
            compare(findChild(control, "noteLine").text, "Blocks x")

            start.forceActiveFocus()
            mouseClick(field)
            verify(field.activeFocus)
            verify(ring(control).visible, "a text field shows its ring however it got the keyboard")
        }

        function test_text_area() {
            const column = createTemporaryObject(textAreaComponent, root)
            const control = column.area
            const area = findChild(control, "area")
            const edits = spyOn(control, "textEdited")
            compare(area.Accessible.role, Accessible.EditableText)
            compare(area.Accessible.name, "Notes")
            verify(area.Accessible.multiLine)

            tabTo(area)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_B)
            compare(control.text, "a\nb")
            compare(edits.count, 3)
            keyClick(Qt.Key_Tab)
            compare(control.text, "a\nb")
            verify(findChild(column.after, "field").activeFocus, "Tab moves on")

            mouseClick(area)
            verify(area.activeFocus)
            verify(ring(control).visible)
        }

        function test_slider() {
            const control = createTemporaryObject(sliderComponent, root)
            const moves = spyOn(control, "moved")
            const slider = findChild(control, "slider")
            compare(slider.Accessible.role, Accessible.Slider)
            compare(slider.Accessible.name, "Keep raw events for")

            tabTo(slider)
            verify(ring(control).visible)
            keyClick(Qt.Key_Right)
            compare(moves.signalArguments[0][0], 15)
            compare(control.value, 15)

            start.forceActiveFocus()
            mouseClick(slider, slider.width - 2, slider.height / 2)
            compare(control.value, 30)
            verify(!ring(control).visible)

            // After the user, the handle follows the owner again.
            control.value = 3
            compare(slider.value, 3)
        }

        function test_stepper() {
            const control = createTemporaryObject(stepperComponent, root)
            const steps = spyOn(control, "stepped")
            compare(control.Accessible.role, Accessible.SpinBox)
            compare(control.Accessible.name, "Timeout")
            compare(findChild(control, "valueLabel").text, "Timeout: 115s")

            tabTo(control)
            verify(ring(control).visible)
            keyClick(Qt.Key_Up)
            compare(control.value, 120)
            keyClick(Qt.Key_Up) // held at the maximum
            compare(steps.count, 1)
            verify(!findChild(control, "incrementButton").enabled)

            mouseClick(findChild(control, "decrementButton"))
            compare(steps.count, 2)
            compare(control.value, 115)
            compare(findChild(control, "valueLabel").text, "Timeout: 115s")
        }

        function test_date_picker() {
            const control = createTemporaryObject(datePickerComponent, root)
            const picks = spyOn(control, "picked")
            compare(control.Accessible.name, "Start date")
            compare(findChild(control, "dateLabel").text, "Mar 5, 2024")
            compare(control.calendar.weekdayNames[0], "Su")

            tabTo(control)
            verify(ring(control).visible)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return control.popup.opened })
            compare(control.popup.focusedDay, "2024-03-05")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            compare(control.popup.focusedDay, "2024-03-13")
            verify(ring(findChild(control.popup.contentItem, "day_2024-03-13")).visible)
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_PageDown) // held at the maximum
            compare(control.popup.focusedDay, "2024-04-15")
            compare(findChild(control.popup.contentItem, "monthTitle").text, "April 2024")
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !control.popup.visible })
            compare(picks.signalArguments[0][0], "2024-04-15")
            compare(control.date, "2024-04-15")
            verify(control.activeFocus)

            keyClick(Qt.Key_Space)
            tryVerify(function() { return control.popup.opened })
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !control.popup.visible })
            compare(picks.count, 1)

            mouseClick(control)
            tryVerify(function() { return control.popup.opened })
            const title = findChild(control.popup.contentItem, "monthTitle")
            compare(title.text, "April 2024")
            mouseClick(findChild(control.popup.contentItem, "previousMonthButton"))
            mouseClick(findChild(control.popup.contentItem, "previousMonthButton"))
            compare(title.text, "February 2024")
            // The grid places a new month's days when it is next polished.
            const grid = findChild(control.popup.contentItem, "dayGrid")
            waitForItemPolished(grid)
            // Outside the bounds: nothing happens.
            const early = findChild(control.popup.contentItem, "day_2024-02-19")
            verify(early && !early.enabled)
            mouseClick(early)
            compare(picks.count, 1)
            verify(control.popup.visible)
            mouseClick(findChild(control.popup.contentItem, "nextMonthButton"))
            compare(title.text, "March 2024")
            waitForItemPolished(grid)
            mouseClick(findChild(control.popup.contentItem, "day_2024-03-07"))
            tryVerify(function() { return !control.popup.visible })
            compare(control.date, "2024-03-07")

            // The field opens and closes the calendar.
            mouseClick(control)
            tryVerify(function() { return control.popup.opened })
            mouseClick(control)
            tryVerify(function() { return !control.popup.visible })

            // The week starts on the locale's first weekday.
            control.calendar.localeName = "de_DE"
            compare(control.calendar.weekdayNames[0], "Mo.")
        }

        function test_time_picker() {
            const control = createTemporaryObject(timePickerComponent, root)
            const picks = spyOn(control, "picked")
            const hour = findChild(control, "hourSegment")
            const minute = findChild(control, "minuteSegment")
            const period = findChild(control, "periodSegment")
            compare(control.Accessible.name, "Time")
            compare(hour.Accessible.role, Accessible.SpinBox)
            compare(hour.Accessible.description, "08")
            verify(!period.visible)

            tabTo(hour)
            verify(ring(control).visible)
            keyClick(Qt.Key_Up)
            compare(control.hour, 9)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_7)
            compare(control.hour, 17)
            verify(minute.activeFocus, "a complete hour moves on")
            keyClick(Qt.Key_Down)
            compare(control.minute, 29)
            keyClick(Qt.Key_Left)
            verify(hour.activeFocus)

            // A 12-hour clock: a letter picks AM or PM.
            control.field.localeName = "en_US"
            verify(period.visible)
            compare(hour.Accessible.description, "5")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            verify(period.activeFocus)
            keyClick(Qt.Key_A)
            compare(control.hour, 5)
            keyClick(Qt.Key_Tab) // a letter part lets Tab through
            verify(!period.activeFocus)

            mouseClick(minute)
            verify(minute.activeFocus)
            mouseClick(findChild(control, "upButton"))
            compare(control.minute, 30)
            compare(control.hour, 5)
            compare(picks.count, 6)
        }

        function test_confirmation_dialog() {
            const dialog = createTemporaryObject(dialogComponent, root)
            const accepted = spyOn(dialog, "accepted")
            const rejected = spyOn(dialog, "rejected")
            verify(dialog.modal)
            const confirm = findChild(dialog.footer, "confirmButton")
            const cancel = findChild(dialog.footer, "cancelButton")
            compare(confirm.fillColor, Theme.danger)
            compare(findChild(dialog.contentItem.parent, "dialogMessage").textFormat, Text.PlainText)

            // Destructive: the keyboard starts on Cancel, so Enter destroys nothing.
            dialog.open()
            tryVerify(function() { return dialog.opened })
            verify(cancel.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !dialog.visible })
            compare(rejected.count, 1)

            dialog.open()
            tryVerify(function() { return dialog.opened })
            keyClick(Qt.Key_Tab)
            verify(confirm.activeFocus)
            verify(ring(confirm).visible)
            keyClick(Qt.Key_Space)
            tryVerify(function() { return !dialog.visible })
            compare(accepted.count, 1)

            dialog.open()
            tryVerify(function() { return dialog.opened })
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !dialog.visible })
            compare(rejected.count, 2)

            dialog.open()
            tryVerify(function() { return dialog.opened })
            mouseClick(confirm)
            tryVerify(function() { return !dialog.visible })
            compare(accepted.count, 2)

            dialog.destructive = false
            compare(confirm.fillColor, Theme.textPrimary)
        }

        function test_alert() {
            const alert = createTemporaryObject(alertComponent, root)
            const accepted = spyOn(alert, "accepted")
            const ok = findChild(alert.footer, "confirmButton")
            verify(!findChild(alert.footer, "cancelButton").visible)
            compare(ok.text, "OK")

            alert.open()
            tryVerify(function() { return alert.opened })
            verify(ok.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !alert.visible })
            compare(accepted.count, 1)

            alert.open()
            tryVerify(function() { return alert.opened })
            mouseClick(ok)
            tryVerify(function() { return !alert.visible })
            compare(accepted.count, 2)
        }

        function test_context_menu() {
            const menu = createTemporaryObject(menuComponent, root)
            menu.popup(root, 100, 100)
            tryVerify(function() { return menu.opened })
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(menu.itemAt(1).Accessible.role, Accessible.MenuItem)
            compare(menu.itemAt(1).Accessible.name, "Copy Address")
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !menu.visible })
            compare(menu.chosen, "Copy Address")

            menu.popup(root, 100, 100)
            tryVerify(function() { return menu.opened })
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !menu.visible })

            menu.popup(root, 100, 100)
            tryVerify(function() { return menu.opened })
            mouseClick(menu.itemAt(3)) // disabled
            verify(menu.visible)
            mouseClick(menu.itemAt(0))
            tryVerify(function() { return !menu.visible })
            compare(menu.chosen, "Open in Browser")
        }

        // Shortcuts are shown, a disabled entry looks and stays inert, and a
        // title goes dark once its menu is closed with Escape while the
        // pointer still rests on it (without the bar opening the next menu
        // the pointer passes over).
        function test_menu_bar() {
            const bar = createTemporaryObject(menuBarComponent, root)
            const file = bar.itemAt(0)
            const range = bar.itemAt(1)
            const fileMenu = bar.menuAt(0)
            mouseClick(file)
            tryVerify(function() { return fileMenu.opened })
            const update = fileMenu.itemAt(0)
            const quit = fileMenu.itemAt(2)
            compare(findChild(quit, "shortcut").text, "Ctrl+Q")
            verify(quit.Accessible.description === "Ctrl+Q")
            verify(!findChild(update, "shortcut").visible)
            verify(!update.enabled)
            compare(update.labelColor, Theme.disabledText)
            verify(quit.labelColor !== Theme.disabledText)
            mouseClick(update)
            verify(fileMenu.visible)
            compare(bar.chosen, "")

            mouseMove(file)
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !fileMenu.visible })
            mouseMove(range)
            wait(50)
            verify(!bar.menuAt(1).visible, "the bar is out of its open state")
            mouseMove(root, 390, 590)
            tryVerify(function() { return !file.highlighted && !range.highlighted })

            // Closing through the title itself does not open it again.
            mouseClick(range)
            tryVerify(function() { return bar.menuAt(1).opened })
            // The menu is as wide as its entries: no label is cut, and a
            // label keeps its gap to its shortcut.
            for (const index of [0, 1, 3]) {
                const entry = bar.menuAt(1).itemAt(index)
                const label = findChild(entry, "label")
                verify(!label.truncated, label.text + " is cut")
                verify(label.x + label.contentWidth + 16 <= findChild(entry, "shortcut").x + 0.5, label.text)
            }
            mouseClick(range)
            tryVerify(function() { return !bar.menuAt(1).visible })
            wait(50)
            verify(!bar.menuAt(1).visible)
        }

        // The bar, its titles and its menus take the scheme's colours, and
        // follow a change of scheme while the window is open.
        function test_menu_bar_follows_the_scheme() {
            const bar = createTemporaryObject(menuBarComponent, root)
            const file = bar.itemAt(0)
            Theme.previewPresetId = "kelvra"
            for (const scheme of ["light", "dark"]) {
                Theme.previewScheme = scheme
                compare(Theme.dark, scheme === "dark")
                verify(Qt.colorEqual(bar.background.color, Theme.background), scheme)
                verify(Qt.colorEqual(file.contentItem.color, Theme.textPrimary), scheme)
                mouseMove(file)
                tryVerify(function() { return Qt.colorEqual(file.background.color, Theme.neutralSurface) })
                mouseClick(file)
                const menu = bar.menuAt(0)
                tryVerify(function() { return menu.opened })
                verify(Qt.colorEqual(menu.background.color, Theme.surface), scheme)
                const quit = menu.itemAt(2)
                keyClick(Qt.Key_Down)
                tryVerify(function() { return quit.highlighted })
                verify(Qt.colorEqual(quit.background.color, Theme.accent), scheme)
                compare(quit.labelColor, Theme.activeButtonText)
                keyClick(Qt.Key_Escape)
                tryVerify(function() { return !menu.visible })
                mouseMove(root, 390, 590)
            }
        }

        function test_busy_indicator() {
            const busy = createTemporaryObject(busyComponent, root)
            compare(busy.Accessible.role, Accessible.Indicator)
            compare(busy.Accessible.name, "Loading")
            verify(busy.contentItem.visible)
            busy.running = false
            verify(!busy.contentItem.visible)
        }

        function test_copy_button() {
            const copier = createTemporaryObject(copierComponent, root)
            const button = createTemporaryObject(copyComponent, root)
            const label = findChild(button, "copyLabel")
            verify(!button.enabled, "no copier, no copy")
            button.copier = copier
            compare(button.Accessible.role, Accessible.Button)
            compare(button.Accessible.name, "Copy")
            const width = button.width

            tabTo(button)
            verify(ring(button).visible)
            keyClick(Qt.Key_Space)
            compare(copier.copies, ["kelvra today --json"])
            compare(label.text, "Copied")
            compare(button.width, width)
            tryCompare(label, "text", "Copy", 3000)

            button.textToCopy = "second"
            mouseClick(button)
            compare(copier.copies, ["kelvra today --json", "second"])
            compare(label.text, "Copied")
        }

        function test_icon_button() {
            const button = createTemporaryObject(iconButtonComponent, root)
            const clicks = spyOn(button, "clicked")
            compare(button.Accessible.name, "Delete block")
            tabTo(button)
            verify(ring(button).visible)
            keyClick(Qt.Key_Return)
            mouseClick(button)
            compare(clicks.count, 2)
            button.enabled = false
            mouseClick(button)
            compare(clicks.count, 2)
        }

        function test_unlabelled_controls_take_their_indicator_width() {
            compare(createTemporaryObject(bareSwitchComponent, root).implicitWidth, 34)
            compare(createTemporaryObject(bareCheckBoxComponent, root).implicitWidth, 16)
        }

        function test_button() {
            const button = createTemporaryObject(buttonComponent, root)
            compare(button.Accessible.role, Accessible.Button)
            compare(button.Accessible.name, "Delete")
            compare(button.labelColor, Theme.danger)
            tabTo(button)
            verify(ring(button).visible)
            keyClick(Qt.Key_Space)
            mouseClick(button)
            compare(button.presses, 2)
            button.enabled = false
            mouseClick(button)
            compare(button.presses, 2)
            // Disabled reads as disabled, filled or not.
            compare(button.labelColor, Theme.disabledText)
            button.prominent = true
            compare(button.labelColor, Theme.disabledText)
            button.enabled = true
            compare(button.labelColor, Theme.activeButtonText)
        }
    }
}
