import QtQuick
import QtTest
import Kelvra.Export
import Kelvra.ExportTesting

// The sidebar's action states and the preview sheet's four states, on a view
// model over fakes.
Item {
    id: root
    width: 1200
    height: 800

    Component {
        id: worldComponent
        ExportTestWorld {}
    }

    Component {
        id: sidebarComponent
        ExportSidebar {
            width: 252
            height: 780
        }
    }

    Component {
        id: previewComponent
        PreviewSheet {}
    }

    Component {
        id: apiFormComponent
        ExternalApiForm {
            width: 760
        }
    }

    Component {
        id: automationComponent
        AutomationPane {
            width: 760
        }
    }

    Component {
        id: destinationComponent
        DestinationPane {
            width: 760
        }
    }

    Component {
        id: headerComponent
        ExportHeaderCard {
            width: 760
        }
    }

    TestCase {
        name: "ExportWorkspace"
        when: windowShown

        function makeWorld() {
            return createTemporaryObject(worldComponent, root)
        }

        function labelOf(button) {
            return button.text
        }

        function test_sidebarStates() {
            const world = makeWorld()
            const model = world.viewModel
            const sidebar = createTemporaryObject(sidebarComponent, root, { viewModel: model })
            const preview = findChild(sidebar, "previewButton")
            const exportButton = findChild(sidebar, "exportButton")
            const cancel = findChild(sidebar, "cancelExportButton")
            compare(labelOf(preview), "Preview")
            compare(labelOf(exportButton), "Export CSV")
            verify(!cancel.visible)

            world.holdBuilds()
            model.startPreview()
            compare(labelOf(preview), "Preparing Preview…")
            verify(!preview.enabled)
            verify(exportButton.enabled)
            model.preview.showPreview = false
            world.openGates()
            tryVerify(function() { return world.isIdle() })

            world.holdRuns()
            model.startExport()
            compare(labelOf(exportButton), "Exporting…")
            verify(!exportButton.enabled)
            verify(!preview.enabled)
            verify(cancel.visible)
            compare(labelOf(cancel), "Cancel")
            tryVerify(function() { return cancel.height > 0 })
            waitForRendering(sidebar)
            mouseClick(cancel)
            compare(labelOf(cancel), "Cancelling…")
            verify(!cancel.enabled)
            world.openGates()
            tryVerify(function() { return world.isIdle() })
            verify(!cancel.visible)
            compare(labelOf(exportButton), "Export CSV")
            // The views go before the world that owns their view model.
            sidebar.destroy()
            wait(0)
        }

        // From the smallest window up, the panes and the summary scroll
        // between the search and the actions, never under the buttons, and
        // the whole summary can be scrolled into view.
        function test_sidebarScrollsClearOfTheActions() {
            const world = makeWorld()
            for (const height of [480, 560, 1000]) {
                const sidebar = createTemporaryObject(sidebarComponent, root,
                                                      { viewModel: world.viewModel, height: height })
                const navigation = findChild(sidebar, "paneNavigation")
                const summary = findChild(sidebar, "currentExportSummary")
                const preview = findChild(sidebar, "previewButton")
                const search = findChild(sidebar, "paneSearch")
                const actionsRule = findChild(sidebar, "actionsRule")
                const searchRule = findChild(sidebar, "searchRule")
                const bar = findChild(sidebar, "paneNavigationScrollBar")
                waitForRendering(sidebar)
                const tall = height === 1000
                compare(navigation.overflows, !tall, "height " + height)
                compare(bar.visible, !tall)
                const viewTop = navigation.mapToItem(sidebar, 0, 0).y
                const viewBottom = navigation.mapToItem(sidebar, 0, navigation.height).y
                verify(viewTop >= search.mapToItem(sidebar, 0, search.height).y)
                verify(viewBottom <= preview.mapToItem(sidebar, 0, 0).y - 8)
                compare(Qt.colorEqual(actionsRule.color, "transparent"), tall)
                verify(Qt.colorEqual(searchRule.color, "transparent"))

                navigation.contentY = navigation.contentHeight - navigation.height
                waitForRendering(sidebar)
                const summaryTop = summary.mapToItem(sidebar, 0, 0).y
                const summaryBottom = summary.mapToItem(sidebar, 0, summary.height).y
                verify(summaryTop >= viewTop - 0.5, "height " + height)
                verify(summaryBottom <= viewBottom + 0.5, "height " + height)
                verify(Qt.colorEqual(actionsRule.color, "transparent"))
                compare(Qt.colorEqual(searchRule.color, "transparent"), tall)
                sidebar.destroy()
            }
            wait(0)
        }

        function visibleState(sheet) {
            const states = ["previewLoading", "previewFailed", "previewEmpty", "previewFiles"]
            const shown = []
            for (const name of states) {
                if (findChild(sheet.contentItem, name).visible)
                    shown.push(name)
            }
            return shown.join(",")
        }

        function test_apiFormStates() {
            const world = makeWorld()
            const model = world.viewModel
            const form = createTemporaryObject(apiFormComponent, root, { viewModel: model })
            const secretRow = findChild(form, "secretRow")
            verify(!secretRow.visible)
            verify(!findChild(form, "secretStatus").visible)

            model.destination.apiAuthMode = "bearerToken"
            verify(secretRow.visible)
            const secret = findChild(form, "secretField")
            compare(secret.placeholderText, "Paste secret")
            compare(secret.echoMode, TextInput.Password)
            verify(!findChild(form, "clearSecret").visible)
            verify(!findChild(form, "saveSecret").enabled)
            compare(findChild(form, "secretStatusText").text,
                    "No secret saved yet. Exports will fail until a secret is saved or pasted before export.")
            model.destination.apiSecretInput = "   "
            verify(!findChild(form, "saveSecret").enabled)
            verify(!findChild(form, "apiKeyHeaderField").parent.visible)
            model.destination.apiAuthMode = "apiKeyHeader"
            verify(findChild(form, "apiKeyHeaderField").parent.visible)
            form.destroy()
            wait(0)
        }

        function test_automationWithAndWithoutASchedule() {
            const world = makeWorld()
            const model = world.viewModel
            const pane = createTemporaryObject(automationComponent, root, { viewModel: model })
            verify(!findChild(pane, "scheduleSwitch").visible)
            verify(!findChild(pane, "runNowButton").visible)
            verify(!findChild(pane, "scheduleStatus").visible)
            compare(findChild(pane, "scheduleButton").text, "Schedule This Export")

            model.automation.saveSchedule()
            verify(findChild(pane, "scheduleSwitch").visible)
            verify(findChild(pane, "runNowButton").visible)
            verify(findChild(pane, "removeSchedule").visible)
            compare(findChild(pane, "scheduleButton").text, "Update Schedule")
            compare(findChild(pane, "lastRun").text, "No runs yet")
            verify(findChild(pane, "liveStatusLine").visible)

            mouseClick(findChild(pane, "removeSchedule"))
            verify(!findChild(pane, "runNowButton").visible)
            pane.destroy()
            wait(0)
        }

        // The folder field: a bad path is kept in the field with its error and
        // changes nothing; a good one is taken and shown with "~".
        function test_typedFolder() {
            const world = makeWorld()
            const model = world.viewModel
            const pane = createTemporaryObject(destinationComponent, root,
                                               { viewModel: model, context: world.context })
            const path = findChild(pane, "folderPath")
            const before = model.destination.folderPath
            verify(!findChild(pane, "resetFolder").visible)

            path.field.forceActiveFocus()
            path.text = "~/no-such-folder"
            keyClick(Qt.Key_Return)
            tryCompare(path, "errorText", "There is no folder at ~/no-such-folder.")
            compare(path.text, "~/no-such-folder")
            compare(model.destination.folderPath, before)

            path.text = "~/"
            keyClick(Qt.Key_Return)
            tryCompare(model.destination, "folderPath", "~")
            compare(path.errorText, "")
            verify(findChild(pane, "resetFolder").visible)
            compare(findChild(pane, "folderName").text, model.destination.folderName)

            // A change made elsewhere reaches the field once it is left.
            path.field.focus = false
            model.destination.resetExportDirectory()
            compare(path.text, before)
            pane.destroy()
            wait(0)
        }

        // The range popover's calendars are built on its first open, fill
        // it, and stay once it closes.
        function test_rangePopoverBuildsItsCalendarsWhenOpened() {
            const world = makeWorld()
            const model = world.viewModel
            const header = createTemporaryObject(headerComponent, root, { viewModel: model })
            const popup = findChild(header, "rangePopup")
            verify(popup)
            verify(!findChild(header, "rangeStartPicker"))

            mouseClick(findChild(header, "rangeButton"))
            tryVerify(function() { return popup.opened })
            const start = findChild(popup.contentItem, "rangeStartPicker")
            verify(start && start.visible)
            verify(findChild(popup.contentItem, "rangeEndPicker"))
            verify(popup.height > start.height + findChild(popup.contentItem, "rangeEndPicker").height)

            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !popup.visible })
            verify(!model.showDatePicker)
            compare(findChild(popup.contentItem, "rangeStartPicker"), start)
            header.destroy()
            wait(0)
        }

        function test_previewSheetStates() {
            const world = makeWorld()
            const model = world.viewModel
            const sheet = createTemporaryObject(previewComponent, root, { viewModel: model })

            model.preview.showPreview = true
            tryVerify(function() { return sheet.opened })
            compare(visibleState(sheet), "previewEmpty")

            world.holdBuilds()
            model.preview.buildPreview()
            compare(visibleState(sheet), "previewLoading")
            verify(!findChild(sheet.contentItem, "previewRefresh").enabled)
            world.openGates()
            tryCompare(model.preview, "isLoadingPreview", false)
            compare(visibleState(sheet), "previewFiles")
            compare(findChild(sheet.contentItem, "previewSummary").text.indexOf("1 file \u2022 4 sections"), 0)

            world.failBuilds("The data could not be read.")
            mouseClick(findChild(sheet.contentItem, "previewRefresh"))
            tryCompare(model.preview, "isLoadingPreview", false)
            compare(visibleState(sheet), "previewFailed")
            compare(findChild(sheet.contentItem, "previewErrorMessage").text, "The data could not be read.")

            mouseClick(findChild(sheet.contentItem, "previewDone"))
            verify(!model.preview.showPreview)
            tryVerify(function() { return !sheet.visible })
            sheet.destroy()
            wait(0)
        }
    }
}
