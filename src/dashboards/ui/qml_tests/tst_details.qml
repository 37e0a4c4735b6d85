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
        id: detailsComponent
        KelvraDetailsView {
            width: root.width - 64
            height: root.height - 48
            x: 32
            y: 24
            context: world.context
        }
    }

    TestCase {
        name: "Details"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        // A timeline dot and its app's chip have the app's own colour, the
        // one it has on every screen.
        function test_a_dot_and_its_chip_have_the_apps_colour() {
            const view = createTemporaryObject(detailsComponent, root)
            const timeline = findChild(view, "timeline")
            const chips = findChild(view, "appChips")
            tryVerify(() => timeline.count === 3 && chips.count === 2)
            waitForRendering(view)
            for (let i = 0; i < timeline.count; ++i) {
                const row = timeline.itemAtIndex(i)
                verify(Qt.colorEqual(row.appColor, Theme.palette.appColor(row.appName)), row.appName)
            }
            compare(chips.itemAtIndex(0).modelData, "org.gnome.Terminal")
            for (let i = 0; i < chips.count; ++i) {
                const chip = chips.itemAtIndex(i)
                verify(Qt.colorEqual(chip.appColor, Theme.palette.appColor(chip.modelData)), chip.modelData)
            }
            verify(!Qt.colorEqual(timeline.itemAtIndex(0).appColor, timeline.itemAtIndex(1).appColor))
        }
    }
}
