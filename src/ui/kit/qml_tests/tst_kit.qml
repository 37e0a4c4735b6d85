import QtQuick
import QtTest
import Kelvra.Kit

Item {
    id: root
    width: 1200
    height: 900

    Component { id: galleryComponent; KitGallery { width: 1200 } }
    Component { id: toolbarComponent; GranularityPickerToolbar {} }
    Component { id: filterComponent; PreviewTimeRangeFilter {} }
    Component { id: errorComponent; DataLoadError {} }
    Component { id: errorViewComponent; DataLoadErrorView { width: 400 } }
    Component {
        id: flowComponent
        FlowLayout {
            width: 100
            spacing: 8
            Rectangle { implicitWidth: 50; implicitHeight: 10; color: Theme.accent }
            Rectangle { implicitWidth: 43; implicitHeight: 12; color: Theme.accent }
            Rectangle { implicitWidth: 20; implicitHeight: 30; color: Theme.accent }
        }
    }
    Component { id: barChartComponent; SkeletonBarChart { width: 600 } }
    Component { id: appIconComponent; AppIconView { size: 18 } }
    Component { id: overviewSkeletonComponent; OverviewSkeletonView { width: 1000 } }
    Component { id: zoomComponent; ChartZoomState {} }
    Component {
        id: tickerComponent
        TickerScrollView {
            width: 500
            property real contentWidth: 300
            content: Component { Rectangle { implicitWidth: contentWidth; implicitHeight: 20; color: Theme.accent } }
        }
    }
    Component {
        id: tickerWindowComponent
        Window {
            width: 400
            height: 120
            visible: true
            property alias ticker: windowTicker
            property alias skeleton: windowSkeleton
            property alias busy: windowBusy
            TickerScrollView {
                id: windowTicker
                width: 400
                // Wherever the test's pointer was left.
                pauseOnHover: false
                content: Component { Rectangle { implicitWidth: 800; implicitHeight: 20; color: Theme.accent } }
            }
            SkeletonLoader { id: windowSkeleton; y: 40; loaderWidth: 100 }
            KitBusyIndicator { id: windowBusy; y: 60 }
        }
    }
    Component {
        id: scrolledTipComponent
        Flickable {
            width: 400
            height: 300
            contentHeight: 1200
            property alias tip: tip
            property alias spot: spot
            Rectangle {
                id: spot
                y: 40
                width: 200
                height: 80
                color: Theme.surfaceAlt
                HoverHandler { id: hover }
                KitToolTip {
                    id: tip
                    delay: 0
                    visible: hover.hovered
                    text: "Open Web History for this period"
                }
            }
        }
    }
    Component {
        id: paletteBindingComponent
        Rectangle { color: Theme.palette.roleColor("background") }
    }
    Component {
        id: searchedPageComponent
        PageListView {
            id: page
            width: 400
            height: 300
            property alias names: names
            ListModel {
                id: names
                ListElement { name: "code" }
                ListElement { name: "firefox-esr" }
                ListElement { name: "org.gnome.Terminal" }
            }
            // The last row that took Return.
            property string activated
            header: KitSearchField { width: 300 }
            delegate: Rectangle {
                required property string name
                width: 400
                height: 30
                color: activeFocus ? Theme.accentMuted : Theme.surface
                Keys.onReturnPressed: page.activated = name
            }
        }
    }
    Component {
        id: tabbedPageComponent
        KitListView {
            width: 400
            height: 120
            clip: true
            rows: 24
            // Rows made only as they scroll in.
            cacheBuffer: 0
            header: KitSearchField { width: 300 }
            delegate: Item {
                width: 400
                height: 40
                KitButton { text: "Row"; focusPolicy: Qt.StrongFocus }
            }
            footer: KitButton { objectName: "footerButton"; text: "More" }
        }
    }

    TestCase {
        name: "Kit"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function cleanup() {
            Theme.previewPresetId = ""
            Theme.previewScheme = ""
        }

        function test_gallery_loads_in_every_preset_and_scheme() {
            const gallery = createTemporaryObject(galleryComponent, root)
            verify(gallery)
            for (const preset of Theme.presetIds) {
                for (const scheme of ["light", "dark"]) {
                    gallery.presetId = preset
                    gallery.scheme = scheme
                    compare(Theme.presetId, preset)
                    wait(0)
                }
            }
            gallery.presetId = "midnight"
            gallery.scheme = "light"
            verify(Theme.dark, "midnight forces dark")
            gallery.presetId = "warm-console"
            gallery.scheme = ""
            verify(!Theme.dark, "warm console forces light")
        }

        function test_toolbar_disabled_states() {
            const filter = createTemporaryObject(filterComponent, root)
            const toolbar = createTemporaryObject(toolbarComponent, root, { filters: filter })
            verify(toolbar)
            const next = findChild(toolbar, "nextButton")
            const label = findChild(toolbar, "rangeLabel")
            verify(next && label)
            verify(!next.enabled)
            compare(toolbar.model.nextToolTip, "Already at latest period")
            compare(label.color, Theme.textPrimary)

            mouseClick(findChild(toolbar, "granularity_week"))
            compare(filter.granularity, "week")
            compare(label.text, "Last 7 Days")

            mouseClick(findChild(toolbar, "previousButton"))
            verify(next.enabled)
            compare(toolbar.model.nextToolTip, "Next Week")
            compare(label.color, Theme.accent)
            compare(toolbar.model.rangeToolTip, "Jump to latest period")

            mouseClick(next)
            verify(!next.enabled)
            compare(filter.nextCount, 1)

            // The selected granularity again changes nothing.
            const jumps = filter.jumpCount
            mouseClick(findChild(toolbar, "granularity_week"))
            compare(filter.jumpCount, jumps)

            // The label at the current period jumps again (the end moves to now).
            mouseClick(findChild(toolbar, "rangeButton"))
            compare(filter.jumpCount, jumps + 1)
        }

        function test_error_view_chooses_its_panel() {
            const permission = createTemporaryObject(errorComponent, root,
                { isPermissionDenied: true, path: "/data/screentime.db" })
            const view = createTemporaryObject(errorViewComponent, root, { error: permission })
            verify(view.showsPermissionPrompt)
            verify(findChild(view, "permissionPrompt").visible)
            verify(findChild(view, "permissionExplanation").text.indexOf("/data/screentime.db") >= 0)

            const other = createTemporaryObject(errorComponent, root,
                { message: "line\n".repeat(20) + "end" })
            view.error = other
            verify(!view.showsPermissionPrompt)
            const message = findChild(view, "errorMessage")
            verify(message.lineCount <= 3)
            compare(message.textFormat, Text.PlainText)
        }

        function test_flow_layout_wraps() {
            const flow = createTemporaryObject(flowComponent, root)
            tryCompare(flow, "implicitHeight", 48)
            compare(flow.children[0].x, 0)
            compare(flow.children[1].x, 0)
            compare(flow.children[1].y, 18)
            compare(flow.children[2].x, 51)
            compare(flow.children[2].y, 18)
        }

        function test_skeleton_bar_chart() {
            const chart = createTemporaryObject(barChartComponent, root, { barCount: 12 })
            compare(chart.implicitHeight, 200)
            const bars = findChild(chart, "bars")
            compare(bars.children.length, 13) // twelve bars and the repeater
            compare(bars.children[10].loaderHeight, 60)
            compare(bars.children[11].loaderHeight, 100)
            chart.barCount = 0
            compare(chart.implicitHeight, 200)
        }

        function test_overview_skeleton_last_row_has_no_divider() {
            const view = createTemporaryObject(overviewSkeletonComponent, root)
            wait(0)
            const dividers = []
            const walk = function(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "rowDivider") dividers.push(child.visible)
                    walk(child)
                }
            }
            walk(view)
            compare(dividers.length, 6)
            compare(dividers.filter(v => v).length, 5)
        }

        function test_ticker_scrolls_only_wider_content() {
            const ticker = createTemporaryObject(tickerComponent, root)
            // It moves only in the active window.
            root.Window.window.requestActivate()
            tryVerify(() => ticker.windowActive, 5000)
            verify(!ticker.needsScroll)
            compare(ticker.offset, 0)
            ticker.contentWidth = 800
            verify(ticker.needsScroll)
            tryVerify(function() { return ticker.offset < 0 }, 2000)
            ticker.automatic = false
            verify(!ticker.needsScroll)
            // Dragged by hand, a ticker that reaches past the page's margins
            // starts its content at the page's edge, not under the margin.
            ticker.contentInset = 32
            compare(findChild(ticker, "manualContent").x, 32)
        }

        // Hidden (closed to the tray) or minimised, a window draws nothing:
        // what moves on it stops and starts again when it is back.
        function test_motion_stops_while_its_window_is_off_screen() {
            const window = createTemporaryObject(tickerWindowComponent, root)
            const moving = [
                () => window.ticker.running,
                () => findChild(window.skeleton, "shimmer").running,
                () => findChild(window.busy, "spin").running,
            ]
            const allAre = state => () => moving.every(isRunning => isRunning() === state)
            tryVerify(allAre(true), 5000, "on screen")
            window.hide()
            tryVerify(allAre(false), 5000, "hidden")
            window.show()
            tryVerify(allAre(true), 5000, "shown again")
            window.showMinimized()
            tryVerify(allAre(false), 5000, "minimised")
            window.showNormal()
            tryVerify(allAre(true), 5000, "restored")
            // Another window in front: the ticker rests (the shimmer and the
            // busy indicator say that work is under way and go on).
            // (The offscreen platform calls every window active: the
            // window's state is set by hand here.)
            window.ticker.windowActive = false
            tryVerify(() => !window.ticker.running, 5000, "another window active")
            verify(findChild(window.skeleton, "shimmer").running)
            window.ticker.windowActive = true
            tryVerify(() => window.ticker.running, 5000, "active again")
            window.ticker.visible = false
            verify(!window.ticker.running, "the ticker hidden in a shown window")
        }

        // The page scrolls under a still pointer: the tooltip goes with the
        // spot it described and comes back with the next hover.
        function test_a_tooltip_leaves_when_its_page_scrolls() {
            const page = createTemporaryObject(scrolledTipComponent, root)
            mouseMove(page.spot, 50, 40)
            tryVerify(() => page.tip.opened)
            page.contentY = 200
            tryVerify(() => !page.tip.visible)
            mouseMove(page, 60, 60)
            page.contentY = 0
            mouseMove(page.spot, 52, 42)
            tryVerify(() => page.tip.opened)
        }

        // The rows change under a search field in the page's header (every
        // keystroke filters them): the field keeps the keyboard, whether the
        // rows come, go or arrive as a new model. The arrow keys move into
        // the rows; once the keyboard is back in the field they let it be.
        function test_a_page_leaves_the_keyboard_in_its_header() {
            const page = createTemporaryObject(searchedPageComponent, root)
            const field = page.headerItem
            mouseClick(field)
            verify(field.activeFocus)
            page.rows = page.names
            verify(field.activeFocus, "a new model")
            compare(page.count, 3)
            compare(page.currentIndex, -1)
            page.names.remove(0)
            page.names.insert(0, { name: "gimp" })
            page.names.append({ name: "slack" })
            verify(field.activeFocus, "rows removed and inserted")

            keyClick(Qt.Key_Down)
            compare(page.currentIndex, 0)
            verify(page.currentItem.activeFocus)
            mouseClick(field)
            verify(field.activeFocus)
            tryCompare(page, "currentIndex", -1)
            page.names.remove(0, 2)
            verify(field.activeFocus, "rows removed after a visit to the rows")
            page.rows = null
            page.rows = page.names
            verify(field.activeFocus)
        }

        // A keyboard user goes down from the field into the rows, sees
        // which row has the keyboard, acts on it and comes back up to the
        // field; nothing typed on the way is lost.
        function test_the_keyboard_goes_into_the_rows_and_back() {
            const page = createTemporaryObject(searchedPageComponent, root)
            const field = page.headerItem
            const ring = findChild(page, "rowFocusRing")
            page.rows = page.names
            mouseClick(field)
            keyClick("f")
            verify(!ring.visible)

            const ringOnRow = index => {
                compare(page.currentIndex, index)
                verify(page.currentItem.activeFocus, "row " + index + " has the keyboard")
                verify(ring.visible)
                // Drawn over the row, wherever the page has scrolled.
                const at = item => item.mapToItem(page, 0, 0)
                compare(at(ring).y, at(page.currentItem).y)
                compare(ring.height, page.currentItem.height)
            }
            keyClick(Qt.Key_Down)
            ringOnRow(0)
            keyClick(Qt.Key_Down)
            ringOnRow(1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            ringOnRow(2)
            keyClick(Qt.Key_Return)
            compare(page.activated, "org.gnome.Terminal")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            ringOnRow(0)

            // Up from the first row, Escape, and typing go back to the field.
            const backInField = (how, text) => {
                verify(field.activeFocus, how)
                compare(field.text, text, how)
                verify(!ring.visible, how)
                tryCompare(page, "currentIndex", -1)
            }
            keyClick(Qt.Key_Up)
            backInField("Up from the first row", "f")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Escape)
            backInField("Escape", "f")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick("i")
            backInField("a letter", "fi")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Backspace)
            backInField("Backspace", "f")

            // Shift+Down selects in the field.
            keyClick(Qt.Key_Down, Qt.ShiftModifier)
            verify(field.activeFocus)

            // The row that has the keyboard goes: the next row takes it;
            // with no row left, the field.
            keyClick(Qt.Key_Down)
            ringOnRow(0)
            page.names.remove(0)
            tryVerify(() => page.currentItem !== null && page.currentItem.name === "firefox-esr")
            ringOnRow(0)
            page.names.clear()
            tryVerify(() => field.activeFocus, 2000, "every row removed")
            compare(field.text, "f")
        }

        // Tab goes from the header through the rows, made as they are
        // reached, to the footer, and Shift+Tab back; every stop it reaches
        // is scrolled into view.
        function test_tab_visits_the_rows_in_order_and_shows_each_stop() {
            const page = createTemporaryObject(tabbedPageComponent, root)
            const field = page.headerItem
            const footer = findChild(page, "footerButton")
            const shown = item => {
                const box = item.mapToItem(page, 0, 0, item.width, item.height)
                return box.y >= 0 && box.y + box.height <= page.height
            }
            mouseClick(field)
            for (let row = 0; row < page.count; ++row) {
                keyClick(Qt.Key_Tab)
                const keyboard = page.Window.activeFocusItem
                compare(page.rowOf(keyboard), row, "Tab " + (row + 1))
                verify(shown(keyboard), "row " + row + " in view")
            }
            keyClick(Qt.Key_Tab)
            compare(page.Window.activeFocusItem, footer)
            verify(shown(footer))

            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(page.rowOf(page.Window.activeFocusItem), page.count - 1)
            // Arrows on a row's control leave the keyboard there.
            const button = page.Window.activeFocusItem
            keyClick(Qt.Key_Up)
            compare(page.Window.activeFocusItem, button)
            compare(page.currentIndex, -1)
            for (let row = page.count - 2; row >= 0; --row) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                compare(page.rowOf(page.Window.activeFocusItem), row, "Shift+Tab to row " + row)
                verify(shown(page.Window.activeFocusItem))
            }
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(field.activeFocus)
            verify(shown(field))
        }

        function test_palette_functions_rebind_on_a_scheme_change() {
            Theme.previewPresetId = "kelvra"
            Theme.previewScheme = "light"
            const swatch = createTemporaryObject(paletteBindingComponent, root)
            compare(swatch.color, Theme.background)
            Theme.previewScheme = "dark"
            compare(swatch.color, Theme.background)
            verify(Theme.dark)
        }

        function test_chart_zoom_state_defaults() {
            const zoom = createTemporaryObject(zoomComponent, root)
            compare(zoom.scale, 1)
            compare(zoom.panOffset, 0)
            verify(!zoom.isHovered)
        }

        function test_app_icon_placeholder_and_symbols() {
            const icon = createTemporaryObject(appIconComponent, root, { bundleID: "never.prefetched" })
            verify(!icon.hasIcon)
            compare(icon.implicitWidth, 18)
            verify(Kit.symbolNames.indexOf("app.fill") >= 0)
            verify(Kit.symbolNames.indexOf("chevron.left") >= 0)
            verify(Kit.symbolNames.length >= 50)
        }
    }
}
