import QtQuick
import QtTest
import Kelvra.Kit

Item {
    id: root
    width: 800
    height: 600

    // A card under the charts that opens a screen when clicked.
    property int cardTaps: 0
    Item {
        width: 400
        height: 300
        TapHandler { onTapped: root.cardTaps++ }
    }

    Component {
        id: barsComponent
        HorizontalBarChart {
            width: 400
            height: 150
            values: [3, 2, 1]
            names: ["Terminal", "Firefox", "Firefox"]
            keys: ["org.gnome.Terminal", "firefox", "firefox"]
            valueLabels: ["3h 0m", "2h 0m", "1h 0m"]
            tooltipTitles: ["Terminal", "Firefox", "Firefox (2)"]
            tooltipValues: ["3h 0m", "2h 0m", "1h 0m"]
        }
    }
    Component {
        id: heatmapComponent
        HeatmapGrid {
            width: 400
            values: { const v = []; for (let i = 0; i < 168; ++i) v.push(i === 33 ? 3900 : i === 34 ? 1950 : 0); return v }
            tooltipTitles: { const t = []; for (let i = 0; i < 168; ++i) t.push(i === 33 ? "Mon 9a: 1h 5m" : "No data"); return t }
        }
    }
    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "Charts"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function test_bar_hover_dims_the_others_and_a_click_reports_the_bar() {
            const chart = createTemporaryObject(barsComponent, root)
            const hovers = createTemporaryObject(spyComponent, root, { target: chart, signalName: "hoveredIndexChanged" })
            const clicks = createTemporaryObject(spyComponent, root, { target: chart, signalName: "barClicked" })
            const tip = findChild(chart, "tooltip")
            const plot = chart.plotRect
            const x = plot.x + 10
            const band = plot.height / 3

            mouseMove(chart, x, plot.y + band * 1.5)
            compare(chart.hoveredIndex, 1)
            compare(hovers.count, 1)
            verify(tip.visible)
            compare(tip.title, "Firefox")
            compare(tip.value, "2h 0m")
            compare(findChild(chart, "bar0").opacity, 0.28)
            compare(findChild(chart, "bar1").opacity, 1)
            compare(findChild(chart, "bar2").opacity, 1, "a bar with the same key stays lit")

            // Within the same bar nothing is assigned again; the tooltip follows.
            const tipX = tip.x
            mouseMove(chart, x + 30, plot.y + band * 1.4)
            compare(hovers.count, 1)
            compare(tip.x, tipX + 30)

            const cardTaps = root.cardTaps
            mouseClick(chart, x + 30, plot.y + band * 1.4)
            compare(clicks.count, 1)
            compare(clicks.signalArguments[0][0], 1)
            compare(root.cardTaps, cardTaps + 1, "the card's own tap handler still sees the click")

            mouseMove(chart, x, plot.y + band * 2.5)
            compare(chart.hoveredIndex, 2)
            compare(tip.title, "Firefox (2)")

            mouseMove(root, 700, 500)
            compare(chart.hoveredIndex, -1)
            verify(!tip.visible)
            compare(findChild(chart, "bar0").opacity, 1)
        }

        function test_heatmap_hover_reads_the_cell_under_the_pointer() {
            const chart = createTemporaryObject(heatmapComponent, root)
            const tip = findChild(chart, "tooltip")
            const grid = findChild(chart, "grid")
            const pitch = (grid.width + 2) / 24  // cells 2 px apart fill the width

            // Monday (row 1), 9 AM (column 9).
            mouseMove(grid, pitch * 9 + 3, pitch * 1 + 3)
            compare(chart.hoveredRow, 1)
            compare(chart.hoveredColumn, 9)
            verify(tip.visible)
            compare(tip.title, "Mon 9a: 1h 5m")
            const first = Qt.point(tip.x, tip.y)

            mouseMove(grid, pitch * 10 + 3, pitch * 1 + 3)
            compare(chart.hoveredIndex, 34)
            compare(tip.title, "No data")
            verify(tip.x > first.x)
            compare(tip.y, first.y)
        }
    }
}
