import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// A list from C++ reaches JavaScript as an array; Qt 6.4's qmllint does not know
// the array methods (map, slice) on it.

// The kit gallery's charts, each on fixed sample data.
ColumnLayout {
    id: section

    spacing: 16

    // Deterministic sample series, made once.
    readonly property list<real> yearHours: {
        const hours = []
        for (let day = 0; day < 365; ++day)
            hours.push(3 + 2 * Math.sin(day / 9) + 1.5 * Math.sin(day / 2.3) + (day % 7 === 0 ? -2 : 0))
        return hours
    }
    readonly property list<string> yearLabels: {
        const months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
        const lengths = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
        const labels = []
        for (let month = 0; month < 12; ++month)
            for (let day = 1; day <= lengths[month]; ++day)
                labels.push(months[month] + " " + day)
        return labels
    }
    readonly property var dayHours: [0, 0, 0, 0, 0, 0, 0.1, 0.4, 0.8, 0.95, 0.7, 0.9,
        0.5, 0.85, 1, 0.9, 0.75, 0.6, 0.3, 0.45, 0.5, 0.2, 0.05, 0]
    readonly property list<real> heatSeconds: {
        const cells = []
        for (let day = 0; day < 7; ++day)
            for (let hour = 0; hour < 24; ++hour) {
                const work = hour >= 9 && hour <= 17 && day > 0 && day < 6
                cells.push(work ? 1200 + 150 * ((day * 7 + hour * 3) % 17) : (hour > 19 && hour < 23 ? 300 : 0))
            }
        return cells
    }
    readonly property list<string> heatTips: {
        const days = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
        const tips = []
        for (let i = 0; i < heatSeconds.length; ++i)
            tips.push(heatSeconds[i] > 0 ? days[Math.floor(i / 24)] + " " + Charts.compactHourLabel(i % 24) + ": "
                                           + Kit.formatDurationShort(heatSeconds[i]) : "No data")
        return tips
    }
    readonly property list<string> apps: ["org.gnome.Terminal", "firefox-esr", "org.gnome.Nautilus", "Slack", "thunderbird",
        "code", "Other"]
    readonly property list<string> appNames: ["Terminal", "Firefox ESR", "Files", "Slack", "Thunderbird", "Code", "Other"]
    readonly property var appSeconds: [15300, 11200, 6100, 4200, 2600, 1500, 5400]


    SectionTitle { text: Kit.numberedSectionTitle(7, "charts") }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 16
        rowSpacing: 16

        GlassCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                width: parent.width
                spacing: 12
                SectionTitle { text: "Trend over a year (365 points)" }
                TrendChart {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 150
                    accessibleName: "Time trend"
                    points: Charts.points(section.yearHours.map((h, i) => ({ // qmllint disable type
                        value: h,
                        label: section.yearLabels[i],
                        tooltipTitle: section.yearLabels[i],
                        tooltipValue: Kit.formatDurationShort(h * 3600)
                    })))
                }
            }
        }

        GlassCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                width: parent.width
                spacing: 12
                SectionTitle { text: "Hourly trend with points, y max with headroom" }
                TrendChart {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 150
                    accessibleName: "Hourly trend"
                    valueMax: 1.15
                    pointsVisible: true
                    points: Charts.points(section.dayHours.map((h, i) => ({
                        value: h,
                        label: Charts.compactHourLabel(i),
                        tooltipTitle: Charts.formatHour12(i),
                        tooltipValue: Kit.formatDurationShort(h * 3600)
                    })))
                }
            }
        }

        GlassCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                width: parent.width
                spacing: 12
                SectionTitle { text: "Top apps (hover dims the others)" }
                HorizontalBarChart {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 150
                    accessibleName: "Top apps"
                    bars: Charts.bars(section.appSeconds.slice(0, 5).map((s, i) => ({
                        value: s / 3600,
                        name: section.appNames[i],
                        colorName: section.apps[i],
                        valueLabel: Kit.formatDurationShort(s),
                        tooltipTitle: section.appNames[i],
                        tooltipValue: Kit.formatDurationShort(s)
                    })))
                }
            }
        }

        GlassCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                width: parent.width
                spacing: 12
                SectionTitle { text: "Distribution" }
                DonutChart {
                    Layout.fillWidth: true
                    accessibleName: "Distribution"
                    slices: Charts.bars(section.appSeconds.map((s, i) => ({
                        value: s,
                        name: section.appNames[i],
                        color: i < 6 ? Theme.appColors[i] : Theme.appColorOther,
                        valueLabel: Kit.formatDurationShort(s),
                        tooltipTitle: section.appNames[i],
                        tooltipValue: Kit.formatDurationShort(s)
                    })))
                }
                DonutChart {
                    Layout.fillWidth: true
                    accessibleName: "Distribution with gaps"
                    ringSize: 100
                    gapDegrees: 3
                    legendPlacement: "below"
                    slices: Charts.bars([["Development", 7200], ["Communication", 3600], ["Games", 0], ["Utilities", 20]]
                        .map(([name, s]) => ({ value: s, name: name, colorName: name, valueLabel: Kit.formatDurationShort(s) }))) // qmllint disable type
                }
            }
        }

        GlassCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                width: parent.width
                spacing: 12
                SectionTitle { text: "Weekday averages and visits by hour" }
                VerticalBarChart {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 160
                    accessibleName: "Weekday averages"
                    bars: Charts.bars([4320, 16200, 18360, 13680, 17640, 9360, 2880].map((s, i) => ({ // qmllint disable type
                        value: [1.2, 4.5, 5.1, 3.8, 4.9, 2.6, 0.8][i],
                        name: ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"][i],
                        valueLabel: Kit.formatDurationShort(s)
                    })))
                    gradientFill: true
                    valueLabelFont: Qt.font({ family: ThemeFont.monospaceFamily, pixelSize: 8, weight: Font.Medium })
                }
                VerticalBarChart {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 120
                    accessibleName: "Visits by hour"
                    bars: Charts.bars([[7, 3], [9, 12], [10, 30], [13, 22], [14, 41], [16, 18], [21, 9]]
                        .map(([hour, visits]) => ({ // qmllint disable type
                            value: visits,
                            position: hour,
                            tooltipTitle: Charts.formatHour12(hour),
                            tooltipValue: visits + " visits"
                        })))
                    valueMax: 41 * 1.15
                    valueAxisVisible: false
                    hourMarks: [0, 6, 12, 18]
                    barRadius: 2
                    color: Theme.withAlpha(Theme.accent, 0.72)
                    dimmedOpacity: 0.25
                }
            }
        }

        GlassCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                width: parent.width
                spacing: 12
                SectionTitle { text: "Activity heat map" }
                HeatmapGrid {
                    Layout.fillWidth: true
                    accessibleName: "Activity heat map"
                    cells: Charts.cells(section.heatSeconds.map((s, i) => ({ value: s, tooltipTitle: section.heatTips[i] }))) // qmllint disable type
                    scaleFloor: 1
                }
                HeatmapGrid {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 60
                    accessibleName: "Empty grid"
                    rows: 3
                    columns: 12
                    rowLabels: ["A", "B", "C"]
                    hourMarks: []
                    columnLabels: ["J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"]
                }
            }
        }
    }
}
