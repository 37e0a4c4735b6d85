import QtQuick
import QtTest
import Kelvra.Kit
import Kelvra.Telemetry
import KelvraTelemetryTest

Item {
    id: root
    width: 1200
    height: 900

    Component {
        id: viewComponent
        PaddoxTelemetryView { context: World.context; height: 900 }
    }

    TestCase {
        name: "PaddoxTelemetryView"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function loaded(width) {
            const view = createTemporaryObject(viewComponent, root, { width: width })
            verify(view)
            const cards = findChild(view, "statCards")
            tryVerify(() => cards.visible, 5000)
            return view
        }

        function test_wide_and_narrow_layouts() {
            let view = loaded(1000)
            compare(findChild(view, "statCards").columns, 4)
            const wideControls = findChild(view, "syncControls")
            // The header settles its rows once the view has its width.
            tryVerify(() => wideControls.mapToItem(view, 0, 0).y < 40, 2000, "controls beside the title")

            view = loaded(700)
            compare(findChild(view, "statCards").columns, 2)
            const middleControls = findChild(view, "syncControls")
            tryVerify(() => middleControls.mapToItem(view, 0, 0).y < 40, 2000, "room for both")

            view = loaded(400)
            const narrowControls = findChild(view, "syncControls")
            tryVerify(() => narrowControls.mapToItem(view, 0, 0).y > 40, 2000, "controls below the title")
        }

        function test_all_zero_repositories_draw_only_tracks() {
            const view = loaded(1000)
            let bars = 0
            function walk(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "repoBar") {
                        ++bars
                        compare(child.width, 0)
                    }
                    walk(child)
                }
            }
            walk(view)
            compare(bars, 2)
        }
    }
}
