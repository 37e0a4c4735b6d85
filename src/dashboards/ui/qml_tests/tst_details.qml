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

        // Terminal and Firefox ESR meet on one palette entry by name: the
        // chips and the timeline's dots still tell them apart, and a dot
        // takes its chip's colour.
        function test_apps_next_to_each_other_never_share_a_colour() {
            const view = createTemporaryObject(detailsComponent, root)
            const timeline = findChild(view, "timeline")
            const chips = findChild(view, "appChips")
            tryVerify(() => timeline.count === 3 && chips.count === 2)
            waitForRendering(view)
            const terminal = timeline.itemAtIndex(0)
            const firefox = timeline.itemAtIndex(1)
            compare(terminal.appName, "org.gnome.Terminal")
            compare(firefox.appName, "firefox-esr")
            verify(!Qt.colorEqual(terminal.appColor, firefox.appColor))
            verify(Qt.colorEqual(timeline.itemAtIndex(2).appColor, terminal.appColor))
            verify(Qt.colorEqual(chips.itemAtIndex(0).appColor, terminal.appColor))
            verify(Qt.colorEqual(chips.itemAtIndex(1).appColor, firefox.appColor))
        }
    }
}
