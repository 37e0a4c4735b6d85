import QtQuick
import QtTest
import Kelvra.Dashboards
import Kelvra.DashboardsTest

Item {
    id: root
    width: 1100
    height: 900

    DashboardsTestWorld { id: world }

    Component {
        id: overviewComponent
        KelvraOverviewView {
            width: root.width - 64
            height: root.height - 48
            x: 32
            y: 24
            context: world.context
        }
    }

    TestCase {
        name: "Overview"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function cleanup() {
            world.context.removePreference("insightTickerAutoScroll")
        }

        function loadedOverview() {
            const view = createTemporaryObject(overviewComponent, root)
            tryVerify(() => !view.viewModel.isLoading && !view.viewModel.showsSkeleton)
            return view
        }

        // With auto-scroll off the insights sit still, the first one lined
        // up with the page's content, not cut under its margin.
        function test_a_still_ticker_starts_at_the_content_edge() {
            world.context.setBoolPreference("insightTickerAutoScroll", false)
            const view = loadedOverview()
            const ticker = findChild(view, "insightTicker")
            tryVerify(() => ticker.visible)
            verify(!ticker.automatic)
            const content = findChild(ticker, "manualContent")
            compare(content.mapToItem(view, 0, 0).x, 0)
        }

        function test_hovering_a_top_app_dims_the_others() {
            const view = loadedOverview()
            const chart = findChild(view, "topAppsChart")
            tryVerify(() => chart.visible && chart.plotRect.height > 0)
            const plot = chart.plotRect
            const band = plot.height / 5
            mouseMove(chart, plot.x + 10, plot.y + band * 1.5)
            compare(chart.hoveredIndex, 1)
            compare(findChild(chart, "bar1").opacity, 1)
            compare(findChild(chart, "bar0").opacity, 0.28)
            compare(findChild(chart, "bar4").opacity, 0.28)
            mouseMove(chart, plot.x + 10, plot.y + plot.height + 40)
            compare(chart.hoveredIndex, -1)
            compare(findChild(chart, "bar0").opacity, 1)
        }

        // One tooltip at a time: over a domain row the row says where it
        // leads and the card's help waits; off the rows the help is back.
        function test_a_domain_row_tooltip_stands_alone() {
            const view = loadedOverview()
            const card = findChild(view, "webHistoryCard")
            const page = findChild(view, "overviewPage")
            page.contentY = card.mapToItem(page.contentItem, 0, 0).y
            // The summary loads a moment after the rest.
            tryVerify(() => view.viewModel.webDomains.length === 2, 5000)
            let domain = null
            tryVerify(() => { domain = findChild(card, "webDomainRow"); return domain !== null })
            const row = domain.toolTip
            const help = findChild(card, "webHistoryHelp")
            waitForRendering(view)
            mouseMove(domain, 10, domain.height / 2)
            tryVerify(() => row.visible)
            verify(!help.visible)
            mouseMove(card, 10, 10)
            tryVerify(() => !row.visible)
            tryVerify(() => help.visible)
        }

        function test_a_card_click_changes_only_the_destination() {
            const view = loadedOverview()
            const range = world.dateRange
            const card = findChild(view, "heatmapCard")
            mouseClick(card, 20, 20)
            compare(world.lastDestination, "details")
            mouseClick(findChild(view, "distributionCard"), 20, 20)
            compare(world.lastDestination, "projects")
            compare(world.dateRange, range)
        }

        function test_the_breakdown_header_opens_the_table() {
            const view = loadedOverview()
            const header = findChild(view, "breakdownHeader")
            const table = findChild(view, "breakdownTable")
            const page = findChild(view, "overviewPage")
            page.contentY = page.contentHeight - page.height
            verify(!table.visible)
            mouseClick(header, header.width / 2, header.height / 2)
            verify(table.visible)
            compare(findChild(header, "chevron").rotation, 0, "turns over 0.2 s")
            tryCompare(findChild(header, "chevron"), "rotation", 180)
            mouseClick(header, header.width - 4, 4)
            verify(!table.visible)
        }
    }
}
