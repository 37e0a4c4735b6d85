import QtQuick
import QtTest
import Kelvra.Kit
import Kelvra.Dashboards
import Kelvra.DashboardsTest

Item {
    id: root
    width: 1100
    height: 640

    DashboardsTestWorld { id: world }

    Component {
        id: reportsComponent
        KelvraReportsView {
            width: root.width - 64
            height: root.height - 48
            x: 32
            y: 24
            context: world.context
        }
    }

    TestCase {
        name: "Reports"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function visibleInPage(page, item) {
            const top = item.mapToItem(page, 0, 0).y
            return top >= 0 && top + item.height <= page.height
        }

        // The report has rows, so the page is taller than the window: it
        // opens on its title and cards, not on the table.
        function test_the_page_opens_at_its_top_and_a_reload_keeps_a_scrolled_place() {
            const view = createTemporaryObject(reportsComponent, root)
            const page = findChild(view, "reportsPage")
            tryVerify(() => view.showsSections && page.count > 0)
            waitForRendering(view)
            verify(page.contentHeight > page.height)
            tryVerify(() => page.atYBeginning, 1000, "opens at its top")
            verify(visibleInPage(page, findChild(view, "reportsTitle")))

            // A reload at the top stays at the top.
            world.context.filter.incrementRefreshToken()
            tryVerify(() => !view.viewModel.isReloading)
            waitForRendering(view)
            verify(page.atYBeginning)

            // Scrolled down by the user, the page stays there across a reload.
            mouseDrag(page, page.width / 2, page.height - 40, 0, -300)
            tryVerify(() => !page.moving)
            verify(!page.atYBeginning)
            const place = page.contentY
            world.context.filter.incrementRefreshToken()
            tryVerify(() => !view.viewModel.isReloading)
            waitForRendering(view)
            compare(page.contentY, place)
        }
    }
}
