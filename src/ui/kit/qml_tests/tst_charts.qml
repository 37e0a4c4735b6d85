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
            bars: Charts.bars([
                { value: 3, name: "Terminal", key: "org.gnome.Terminal", valueLabel: "3h 0m",
                  tooltipTitle: "Terminal", tooltipValue: "3h 0m" },
                { value: 2, name: "Firefox", key: "firefox", valueLabel: "2h 0m",
                  tooltipTitle: "Firefox", tooltipValue: "2h 0m" },
                { value: 1, name: "Firefox", key: "firefox", valueLabel: "1h 0m",
                  tooltipTitle: "Firefox (2)", tooltipValue: "1h 0m" }
            ])
        }
    }
    Component {
        id: heatmapComponent
        HeatmapGrid {
            width: 400
            cells: {
                const c = []
                for (let i = 0; i < 168; ++i)
                    c.push({ value: i === 33 ? 3900 : i === 34 ? 1950 : 0, tooltipTitle: i === 33 ? "Mon 9a: 1h 5m" : "No data" })
                return Charts.cells(c)
            }
        }
    }
    // More bars than a chart gives a delegate each (a year by day has 365).
    Component {
        id: yearComponent
        VerticalBarChart {
            width: 730
            height: 200
            barRadius: 0
            color: "#ff0000"
            dimmedOpacity: 0.25
            bars: {
                const b = []
                for (let i = 0; i < 120; ++i)
                    b.push({ value: i === 60 ? 8 : 4, tooltipTitle: "Day " + i, tooltipValue: i === 60 ? "8h" : "4h" })
                return Charts.bars(b)
            }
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

        // A chart hidden under the pointer lets go of its read-out: shown
        // again with the pointer elsewhere, it shows none and dims nothing.
        function test_a_hidden_chart_lets_go_of_its_read_out() {
            const chart = createTemporaryObject(barsComponent, root)
            const tip = findChild(chart, "tooltip")
            const plot = chart.plotRect
            mouseMove(chart, plot.x + 10, plot.y + plot.height / 6)
            compare(chart.hoveredIndex, 0)
            verify(tip.visible)
            chart.visible = false
            compare(chart.hoveredIndex, -1)
            mouseMove(root, 700, 500)
            chart.visible = true
            verify(!tip.visible)
            compare(findChild(chart, "bar1").opacity, 1)
        }

        // The pixel at (x, y) of the painted bars (the canvas covers the
        // chart), over the white of the test window: red bars are g = 0.
        function pixelAt(chart, x, y) {
            return grabImage(findChild(chart, "barCanvas")).pixel(x, y)
        }

        function test_many_bars_are_painted_with_hover_and_tooltip() {
            const chart = createTemporaryObject(yearComponent, root)
            const canvas = findChild(chart, "barCanvas")
            verify(canvas.visible)
            compare(findChild(chart, "bar0"), null, "no item per bar")
            const plot = chart.plotRect
            const band = plot.width / 120
            const tallX = Math.round(plot.x + band * 60.5)
            const shortX = Math.round(plot.x + band * 30.5)
            const highY = Math.round(plot.y + plot.height * 0.25)  // only the tall bar reaches it
            const lowY = Math.round(plot.y + plot.height * 0.9)

            compare(pixelAt(chart, tallX, highY).g, 0)
            verify(pixelAt(chart, shortX, highY).g > 0.5, "above the short bar no bar is drawn")

            mouseMove(chart, tallX, lowY)
            compare(chart.hoveredIndex, 60)
            const tip = findChild(chart, "tooltip")
            verify(tip.visible)
            compare(tip.title, "Day 60")
            compare(tip.value, "8h")
            // The others are dimmed in the painting, the hovered one is not.
            tryVerify(() => pixelAt(chart, shortX, lowY).g > 0.6)
            compare(pixelAt(chart, tallX, lowY).g, 0)

            mouseMove(root, 790, 590)
            compare(chart.hoveredIndex, -1)
            tryVerify(() => pixelAt(chart, shortX, lowY).g === 0)

            // Down to a few bars: delegates again, the painting cleared.
            chart.bars = Charts.bars([{ value: 1 }, { value: 2 }, { value: 3 }])
            verify(findChild(chart, "bar0") !== null)
            verify(!canvas.visible)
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
