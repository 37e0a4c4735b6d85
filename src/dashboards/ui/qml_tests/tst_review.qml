import QtQuick
import QtTest
import Kelvra.Kit
import Kelvra.Dashboards
import Kelvra.DashboardsTest

Item {
    id: root
    width: 1100
    height: 1400

    DashboardsTestWorld { id: world }

    Component {
        id: reviewComponent
        KelvraReviewView {
            width: root.width - 64
            height: root.height - 48
            x: 32
            y: 24
            context: world.context
        }
    }

    TestCase {
        name: "Review"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function loadedReview() {
            const view = createTemporaryObject(reviewComponent, root)
            tryVerify(() => !view.viewModel.isLoading)
            return view
        }

        function test_the_breakdown_header_toggles_the_table_and_turns_the_chevron() {
            const view = loadedReview()
            const header = findChild(view, "breakdownHeader")
            const table = findChild(view, "breakdownTable")
            const chevron = findChild(header, "chevron")
            verify(!table.visible)
            compare(chevron.rotation, 0)
            mouseClick(header, header.width / 2, header.height / 2)
            verify(table.visible)
            tryCompare(chevron, "rotation", 180)
            // Anywhere on the row, blank space included.
            mouseClick(header, header.width * 0.6, 2)
            verify(!table.visible)
            tryCompare(chevron, "rotation", 0)
        }

        function test_categories_retitle_the_panels_and_the_count() {
            const view = loadedReview()
            const distribution = findChild(view, "distributionPanel")
            const topItems = findChild(view, "topItemsPanel")
            const count = findChild(findChild(view, "breakdownHeader"), "breakdownCount")
            compare(distribution.subtitle, "Share by apps")
            compare(topItems.title, "03 / Top Apps")
            compare(count.text, "5 apps")
            const picker = findChild(view, "groupByPicker")
            let categories = null
            tryVerify(() => {
                const segments = picker.contentItem.children
                for (let i = 0; i < segments.length; ++i)
                    if (segments[i].text === "Categories" && segments[i].width > 0)
                        categories = segments[i]
                return categories !== null
            })
            waitForRendering(view)
            mouseClick(categories, categories.width / 2, categories.height / 2)
            compare(distribution.subtitle, "Share by categories")
            compare(topItems.title, "03 / Top Categories")
            compare(count.text, "2 categories")
        }
    }
}
