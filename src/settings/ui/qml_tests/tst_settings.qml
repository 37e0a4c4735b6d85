import QtQuick
import QtTest
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Settings
import Kelvra.SettingsTest

// The settings screen as a user meets it: search the sidebar, switch panes,
// and the demo notice in place of every pane but Appearance.
Item {
    id: root
    width: 1100
    height: 800

    Component {
        id: screenComponent
        SettingsScaffoldView {
            anchors.fill: parent
            context: SettingsTestWorld.context
        }
    }

    TestCase {
        name: "Settings"
        when: windowShown

        function init() {
            SettingsTestWorld.setDemo(false)
            failOnWarning(/.*/)
        }

        function row(screen, pane) {
            return findChild(screen, "settingsPane." + pane)
        }

        function header(screen) {
            return findChild(screen, "paneHeader")
        }

        function test_search_keeps_matching_panes_and_the_selection() {
            const screen = createTemporaryObject(screenComponent, root)
            verify(row(screen, "appearance").selected)
            verify(row(screen, "support") !== null)

            const search = findChild(screen, "settingsSearchField")
            search.forceActiveFocus()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_T)
            compare(search.text, "hist")
            verify(search.activeFocus)
            tryVerify(function() { return row(screen, "support") === null })
            verify(row(screen, "webBrowsers") !== null)
            verify(row(screen, "webHistory") !== null)
            verify(row(screen, "appearance") === null)
            // The selection and the detail did not move.
            compare(findChild(screen, "paneContent").item.objectName, "")
            verify(findChild(screen, "themePreset.kelvra") !== null)

            search.selectAll()
            keyClick(Qt.Key_Backspace)
            tryVerify(function() { return row(screen, "appearance") !== null })
            verify(row(screen, "appearance").selected)
        }

        // The window builds every screen after the first a slice at a time:
        // the theme tiles arrive after the card that measures their names.
        function test_theme_names_measured_when_built_in_slices() {
            const whole = createTemporaryObject(screenComponent, root)
            const incubator = screenComponent.incubateObject(root, {}, Qt.Asynchronous)
            tryVerify(() => incubator.status === Component.Ready)
            const sliced = incubator.object
            try {
                const tile = screen => findChild(screen, "themePreset.graphite-violet")
                tryVerify(() => tile(whole) !== null && tile(sliced) !== null)
                const card = screen => tile(screen).parent.parent
                verify(card(whole).widestTitle > 0)
                compare(card(sliced).widestTitle, card(whole).widestTitle)
                compare(card(sliced).minimumTile, card(whole).minimumTile)
            } finally {
                sliced.destroy()
            }
        }

        function test_switching_panes() {
            const screen = createTemporaryObject(screenComponent, root)
            // Scrolled to the end of the long Appearance pane, another pane
            // opens at its top.
            const detail = findChild(screen, "paneDetail")
            tryVerify(function() { return detail.contentHeight > detail.height })
            detail.contentY = detail.contentHeight - detail.height
            mouseClick(row(screen, "dataRefresh"))
            compare(detail.contentY, 0)
            verify(row(screen, "dataRefresh").selected)
            verify(!row(screen, "appearance").selected)
            tryVerify(function() { return findChild(screen, "cadence.5m") !== null })
            verify(findChild(screen, "cadence.5m").selected)
            mouseClick(findChild(screen, "cadence.30s"))
            compare(SettingsTestWorld.context.stringPreference("dataSourceRefreshInterval"), "30s")
            verify(findChild(screen, "cadence.30s").selected)
            verify(!findChild(screen, "cadence.5m").selected)

            mouseClick(row(screen, "webBrowsers"))
            tryVerify(function() { return findChild(screen, "browser.firefox") !== null })
            compare(findChild(screen, "browserCountsLine").text.indexOf("installed browser") > 0, true)
            verify(findChild(screen, "themePreset.kelvra") === null)
        }

        // The blocking screen sends people to "Window Tracking": the search
        // finds it by that name and the pane holds the card.
        function test_window_tracking_has_a_pane_of_its_own() {
            const screen = createTemporaryObject(screenComponent, root)
            verify(findChild(screen, "windowTrackingSource") === null, "not on Appearance")
            const search = findChild(screen, "settingsSearchField")
            search.forceActiveFocus()
            for (const key of [Qt.Key_W, Qt.Key_I, Qt.Key_N, Qt.Key_D, Qt.Key_O, Qt.Key_W])
                keyClick(key)
            tryVerify(function() { return row(screen, "appearance") === null })
            verify(row(screen, "windowTracking") !== null)
            mouseClick(row(screen, "windowTracking"))
            tryVerify(function() { return findChild(screen, "windowTrackingSource") !== null })
            verify(findChild(screen, "windowTrackingSource").text.length > 0)
            verify(findChild(screen, "installShellExtension").visible)
        }

        function test_demo_notice_on_every_pane_but_appearance() {
            SettingsTestWorld.setDemo(true)
            const screen = createTemporaryObject(screenComponent, root)
            const notice = findChild(screen, "demoNotice")
            verify(!notice.visible)
            verify(findChild(screen, "themePreset.midnight") !== null)

            mouseClick(row(screen, "integrations"))
            verify(notice.visible)
            verify(!findChild(screen, "paneContent").active)
            const footer = findChild(screen, "versionFooter")
            verify(footer.visible)
            // The column is as tall as what it shows: the footer follows the
            // notice, not the height the Appearance pane had.
            tryVerify(function() { return footer.y < notice.y + notice.height + 40 },
                      1000, "footer at " + footer.y + ", notice ends at " + (notice.y + notice.height))
            verify(findChild(screen, "paneDetail").contentHeight < root.height)

            mouseClick(row(screen, "appearance"))
            verify(!notice.visible)
            tryVerify(function() { return findChild(screen, "themePreset.midnight") !== null })
            waitForRendering(screen)
            // The theme stays choosable in the demo.
            mouseClick(findChild(screen, "themePreset.midnight"))
            compare(SettingsTestWorld.context.stringPreference("uiThemePreset"), "midnight")
            SettingsTestWorld.context.removePreference("uiThemePreset")
        }

        function test_archive_deletion_asks_first() {
            const screen = createTemporaryObject(screenComponent, root)
            mouseClick(row(screen, "webHistory"))
            tryVerify(function() { return findChild(screen, "deleteWebHistoryButton") !== null })
            mouseClick(findChild(screen, "deleteWebHistoryButton"))
            let dialog = null
            tryVerify(function() {
                dialog = findChild(screen, "deleteWebHistoryDialog")
                return dialog !== null && dialog.opened
            })
            compare(dialog.title, "Delete persisted web history?")
            dialog.reject()
            tryVerify(function() { return !dialog.visible })
            // Nothing was deleted, so no outcome is shown.
            verify(!findChild(screen, "webHistoryArchiveStatus").visible)
        }

        function test_a_pane_without_its_module_says_so() {
            // This test links no other screen module: the pane has no file.
            const screen = createTemporaryObject(screenComponent, root, { externalPanes: ({}) })
            mouseClick(row(screen, "inputTracking"))
            tryVerify(function() { return findChild(screen, "paneUnavailable") !== null })
            compare(findChild(screen, "paneUnavailable").text,
                    "Input Tracking settings are not available in this version of kelvra yet.")
        }
    }
}
