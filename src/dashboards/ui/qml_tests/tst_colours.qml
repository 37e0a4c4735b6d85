import QtQuick
import QtTest
import Kelvra.Kit
import Kelvra.Dashboards
import Kelvra.DashboardsTest

// One colour per app or category name: whatever screen, chart, legend or
// table row draws it, and whatever its rank there.
Item {
    id: root
    width: 1100
    height: 1400

    DashboardsTestWorld { id: world }

    Component {
        id: overviewComponent
        KelvraOverviewView { width: root.width - 64; height: root.height - 48; context: world.context }
    }
    Component {
        id: reviewComponent
        KelvraReviewView { width: root.width - 64; height: root.height - 48; context: world.context }
    }
    Component {
        id: reportsComponent
        KelvraReportsView { width: root.width - 64; height: root.height - 48; context: world.context }
    }

    TestCase {
        name: "Colours"
        when: windowShown

        // name -> { colour, where } of the first place a name was seen.
        property var seen: ({})
        property int checks: 0

        function init() {
            failOnWarning(/.*/)
            seen = {}
            checks = 0
        }

        function note(name, colour, where) {
            verify(name.length > 0, where)
            ++checks
            if (seen[name] === undefined) {
                // A copy: a colour read off an item is a reference into it.
                seen[name] = { colour: Qt.rgba(colour.r, colour.g, colour.b, colour.a), where: where }
                return
            }
            verify(Qt.colorEqual(seen[name].colour, colour),
                   name + " is " + colour + " in " + where + " but " + seen[name].colour + " in " + seen[name].where)
        }

        function noteDonut(view, where) {
            const donut = findChild(findChild(view, "distributionChart"), "donut")
            for (let i = 0; i < donut.slices.length; ++i) {
                if (donut.slices[i].colorName.length > 0)
                    note(donut.slices[i].colorName, donut.colorAt(i), where + " ring")
            }
        }

        function noteBars(chart, where) {
            tryVerify(() => findChild(chart, "bar0") !== null)
            for (let i = 0; i < chart.bars.length; ++i) {
                if (chart.bars[i].colorName.length > 0)
                    note(chart.bars[i].colorName, findChild(findChild(chart, "bar" + i), "barFill").color, where + " bars")
            }
        }

        // The table's rows (header and day rows have no dot).
        function noteRows(parentItem, where) {
            const items = parentItem.children
            for (let i = 0; i < items.length; ++i) {
                const row = items[i]
                if (row.dotColor !== undefined && !row.header && row.showsDot && row.name.length > 0)
                    note(row.name, row.dotColor, where + " table")
            }
        }

        function openBreakdown(view) {
            const header = findChild(view, "breakdownHeader")
            mouseClick(header, header.width / 2, header.height / 2)
            tryVerify(() => findChild(view, "breakdownTable").visible)
        }

        function test_a_name_has_one_colour_on_every_screen() {
            const overview = createTemporaryObject(overviewComponent, root)
            tryVerify(() => !overview.viewModel.isLoading && !overview.viewModel.showsSkeleton)
            waitForRendering(overview)
            noteDonut(overview, "overview")
            noteBars(findChild(overview, "topAppsChart"), "overview top apps")
            openBreakdown(overview)
            noteRows(findChild(overview, "breakdownTable"), "overview")
            overview.destroy()

            const review = createTemporaryObject(reviewComponent, root)
            tryVerify(() => !review.viewModel.isLoading)
            waitForRendering(review)
            openBreakdown(review)
            for (const groupBy of ["app", "category"]) {
                review.viewModel.groupBy = groupBy
                tryVerify(() => !review.viewModel.isLoading)
                waitForRendering(review)
                noteDonut(review, "review by " + groupBy)
                noteBars(findChild(review, "topItemsChart"), "review by " + groupBy)
                noteRows(findChild(review, "breakdownTable"), "review by " + groupBy)
            }
            review.destroy()

            const reports = createTemporaryObject(reportsComponent, root)
            tryVerify(() => reports.showsSections)
            reports.viewModel.grouping = "category"
            const page = findChild(reports, "reportsPage")
            tryVerify(() => findChild(reports, "distributionChart") !== null && page.count > 0)
            waitForRendering(reports)
            noteBars(findChild(reports, "distributionChart"), "reports by category")
            noteRows(page.contentItem, "reports by category")

            // Every app and category of the fixture was seen in more than one place.
            for (const name of ["org.gnome.Terminal", "firefox-esr", "Slack", "Development", "Communication"])
                verify(seen[name] !== undefined, name)
            verify(checks > 20, checks + " colours compared")
        }
    }
}
