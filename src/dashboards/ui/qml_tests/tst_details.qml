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

    Component {
        id: narrowDetailsComponent
        KelvraDetailsView {
            width: 240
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

        // More chips than room: the strip fades out where more lie, and the
        // mouse wheel moves it along.
        function test_the_wheel_scrolls_the_chips_and_the_edges_show_more() {
            const view = createTemporaryObject(narrowDetailsComponent, root)
            const chips = findChild(view, "appChips")
            tryVerify(() => chips.count === 2)
            tryVerify(() => chips.contentWidth > chips.width + 20)
            const before = findChild(view, "moreChipsBefore")
            const after = findChild(view, "moreChipsAfter")
            verify(!before.visible)
            verify(after.visible)
            mouseWheel(chips, chips.width / 2, chips.height / 2, 0, -120)
            verify(chips.contentX > chips.originX)
            verify(before.visible)
            for (let i = 0; i < 20; ++i)
                mouseWheel(chips, chips.width / 2, chips.height / 2, 0, -120)
            verify(chips.atXEnd)
            verify(!after.visible)
            mouseWheel(chips, chips.width / 2, chips.height / 2, 0, 120)
            verify(after.visible)
        }
    }
}
