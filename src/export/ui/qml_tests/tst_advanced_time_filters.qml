import QtQuick
import QtTest
import Kelvra.Export
import Kelvra.ExportTesting

// The advanced-filters panel grows with its time ranges and, given less
// height than it asks for (a short window), scrolls its blocks and keeps
// Done in view.
Item {
    id: root
    width: 400
    height: 1000

    Component {
        id: worldComponent
        ExportTestWorld {}
    }

    Component {
        id: panelComponent
        AdvancedTimeFiltersPanel {
            width: 360
        }
    }

    TestCase {
        name: "AdvancedTimeFiltersPanel"
        when: windowShown

        function test_doneStaysInViewWhateverTheHeight() {
            const world = createTemporaryObject(worldComponent, root)
            const panel = createTemporaryObject(panelComponent, root, { filter: world.context.filter })
            panel.height = Qt.binding(function() { return panel.implicitHeight })
            const done = findChild(panel, "filtersDone")
            const scroller = findChild(panel, "filtersScroller")
            const doneSpy = createTemporaryObject(spyComponent, root, { target: panel, signalName: "done" })

            verify(panel.implicitHeight >= 520)
            const addRange = findChild(panel, "addRange")
            for (let i = 0; i < 3; ++i)
                mouseClick(addRange)
            tryVerify(function() { return panel.implicitHeight > 520 }, 1000, "three ranges ask for more than 520 px")
            const threeRanges = panel.implicitHeight
            mouseClick(addRange)
            tryVerify(function() { return panel.implicitHeight >= threeRanges + 40 }, 1000,
                      "each range row makes the panel taller")

            // As high as it asks: nothing is out of view, Done below the blocks.
            tryVerify(function() { return scroller.contentHeight <= scroller.height + 0.5 })
            verify(done.y >= scroller.y + scroller.height)
            verify(done.y + done.height <= panel.height)

            // Less than it asks: the blocks scroll, Done stays whole inside.
            panel.height = 420
            tryVerify(function() { return scroller.contentHeight > scroller.height })
            verify(done.y >= scroller.y + scroller.height, "Done is drawn over no block")
            verify(done.y + done.height <= panel.height, "Done stays inside the panel")
            scroller.contentY = scroller.contentHeight - scroller.height
            mouseClick(done)
            compare(doneSpy.count, 1)
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
