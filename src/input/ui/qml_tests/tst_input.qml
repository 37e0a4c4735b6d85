import QtQuick
import QtTest
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Input
import Kelvra.InputTest

Item {
    id: root
    width: 1000
    height: 1400

    Component {
        id: sectionComponent
        InputTrackingSettingsSection {
            width: root.width
            context: InputTestWorld.context
        }
    }

    Component {
        id: screenComponent
        InputTrackingView {
            width: root.width
            height: 800
            context: InputTestWorld.context
        }
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const children = item.children !== undefined ? item.children : []
        for (let i = 0; i < children.length; ++i) {
            const found = findNamed(children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "InputTrackingSettingsSection"
        when: windowShown

        function init() { InputTestWorld.reset() }

        function test_switchShowsTheSettingsAndStartsCapture() {
            const section = createTemporaryObject(sectionComponent, root)
            verify(section)
            const enabled = findNamed(section, "enabledSettings")
            compare(enabled.visible, false)
            compare(findNamed(section, "statusSummary").text, "Disabled — no events captured.")

            const toggle = findNamed(section, "trackingSwitch")
            verify(toggle.width >= 34)
            mouseClick(toggle)
            tryCompare(enabled, "visible", true)
            const calls = InputTestWorld.controlCalls
            compare(calls[calls.length - 1], "start")
            compare(InputTestWorld.storedText("inputTrackingKeystrokeLevel"), "perKey")
            compare(findNamed(section, "statusSummary").text, "Keystrokes: Per-key counts · Cursor: Heatmap only")
            compare(findNamed(section, "captureDetail").text,
                    "Granted — X11 needs no permission; events flow while the tracker runs.")
            compare(findNamed(section, "retentionDays").text, "14 days")
            compare(findNamed(section, "pauseButton").text, "Pause Now")
        }

        function test_fullContentWaitsForItsConfirmation() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(findNamed(section, "trackingSwitch"))
            const picker = findNamed(section, "keystrokePicker")
            let dialog = null
            for (let i = 0; i < section.contentData.length; ++i) {
                if (section.contentData[i].objectName === "fullContentDialog")
                    dialog = section.contentData[i]
            }
            verify(dialog)

            picker.picked("fullContent")
            tryCompare(dialog, "opened", true)
            compare(InputTestWorld.storedText("inputTrackingKeystrokeLevel"), "perKey")
            compare(picker.currentText, "Per-key counts")
            dialog.reject()
            tryCompare(dialog, "visible", false)
            compare(InputTestWorld.storedText("inputTrackingKeystrokeLevel"), "perKey")

            picker.picked("fullContent")
            tryCompare(dialog, "opened", true)
            dialog.accept()
            compare(InputTestWorld.storedText("inputTrackingKeystrokeLevel"), "fullContent")
            tryCompare(picker, "currentText", "Full content")
        }

        function test_storedInputKeepsItsRetentionAndDeletionWhileCaptureIsOff() {
            const empty = createTemporaryObject(sectionComponent, root)
            compare(findNamed(empty, "enabledSettings").visible, false)

            InputTestWorld.setStoredData(true)
            const section = createTemporaryObject(sectionComponent, root)
            tryCompare(findNamed(section, "enabledSettings"), "visible", true)
            verify(findNamed(section, "storedDataNote").visible)
            verify(findNamed(section, "retentionTile").visible)
            verify(findNamed(section, "deleteButton").visible)
            verify(findNamed(section, "deleteButton").enabled)
            compare(findNamed(section, "keystrokeTile").visible, false)
            compare(findNamed(section, "pauseTile").visible, false)
            compare(findNamed(section, "typedTextRow").visible, false)

            mouseClick(findNamed(section, "trackingSwitch"))
            tryCompare(findNamed(section, "keystrokeTile"), "visible", true)
            compare(findNamed(section, "storedDataNote").visible, false)
        }

        function test_sliderStoresWholeDays() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(findNamed(section, "trackingSwitch"))
            const slider = findNamed(section, "retentionSlider")
            slider.moved(7.6)
            tryCompare(findNamed(section, "retentionDays"), "text", "7 days")
        }
    }

    TestCase {
        name: "InputTrackingView"
        when: windowShown

        function init() { InputTestWorld.reset() }

        function test_offShowsTheDisabledCardOnEveryTab() {
            const screen = createTemporaryObject(screenComponent, root)
            verify(findNamed(screen, "disabledCard"))
            findNamed(screen, "tabPicker").picked("intensity")
            verify(findNamed(screen, "disabledCard"))
        }

        function test_tabsShowTheirCards() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(findNamed(section, "trackingSwitch"))
            const screen = createTemporaryObject(screenComponent, root)
            tryVerify(() => findNamed(screen, "cursorHeatmapCard") !== null)
            tryVerify(() => findNamed(screen, "emptyState") !== null && findNamed(screen, "emptyState").visible)
            findNamed(screen, "tabPicker").picked("words")
            tryVerify(() => findNamed(screen, "topTypedWordsCard") !== null)
            tryVerify(() => findNamed(screen, "notice") !== null && findNamed(screen, "notice").visible)
            findNamed(screen, "tabPicker").picked("intensity")
            tryVerify(() => findNamed(screen, "typingIntensityCard") !== null)
            tryCompare(findNamed(screen, "subtitle"), "text",
                       "Keystrokes per minute in this range. Counts only — no characters.")
        }
    }
}
