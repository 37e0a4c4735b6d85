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

    function durations(seconds) { return seconds.map(s => Kit.formatDurationShort(s)) }
    function hoursOf(seconds) { return seconds.map(s => s / 3600) }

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
                    values: section.yearHours
                    xLabels: section.yearLabels
                    tooltipTitles: section.yearLabels
                    tooltipValues: section.yearHours.map(h => Kit.formatDurationShort(h * 3600)) // qmllint disable type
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
                    values: section.dayHours
                    valueMax: 1.15
                    pointsVisible: true
                    xLabels: section.dayHours.map((h, i) => Charts.compactHourLabel(i))
                    tooltipTitles: section.dayHours.map((h, i) => Charts.formatHour12(i))
                    tooltipValues: section.dayHours.map(h => Kit.formatDurationShort(h * 3600))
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
                    values: section.hoursOf(section.appSeconds.slice(0, 5))
                    names: section.appNames.slice(0, 5)
                    colorNames: section.apps.slice(0, 5)
                    valueLabels: section.durations(section.appSeconds.slice(0, 5))
                    tooltipTitles: section.appNames.slice(0, 5)
                    tooltipValues: section.durations(section.appSeconds.slice(0, 5))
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
                    values: section.appSeconds
                    labels: section.appNames
                    colors: Theme.appColors.slice(0, 6).concat([Theme.appColorOther]) // qmllint disable type
                    valueLabels: section.durations(section.appSeconds)
                    tooltipTitles: section.appNames
                    tooltipValues: section.durations(section.appSeconds)
                }
                DonutChart {
                    Layout.fillWidth: true
                    accessibleName: "Distribution with gaps"
                    ringSize: 100
                    gapDegrees: 3
                    legendPlacement: "below"
                    values: [7200, 3600, 0, 20]
                    labels: ["Development", "Communication", "Games", "Utilities"]
                    colorNames: ["Development", "Communication", "Games", "Utilities"]
                    valueLabels: section.durations([7200, 3600, 0, 20])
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
                    values: [1.2, 4.5, 5.1, 3.8, 4.9, 2.6, 0.8]
                    xLabels: ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
                    gradientFill: true
                    valueLabelFont: Qt.font({ family: ThemeFont.monospaceFamily, pixelSize: 8, weight: Font.Medium })
                    valueLabels: section.durations([4320, 16200, 18360, 13680, 17640, 9360, 2880])
                }
                VerticalBarChart {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 120
                    accessibleName: "Visits by hour"
                    values: [3, 12, 30, 22, 41, 18, 9]
                    positions: [7, 9, 10, 13, 14, 16, 21]
                    valueMax: 41 * 1.15
                    valueAxisVisible: false
                    hourMarks: [0, 6, 12, 18]
                    barRadius: 2
                    color: Theme.withAlpha(Theme.accent, 0.72)
                    dimmedOpacity: 0.25
                    tooltipTitles: [7, 9, 10, 13, 14, 16, 21].map(h => Charts.formatHour12(h)) // qmllint disable type
                    tooltipValues: [3, 12, 30, 22, 41, 18, 9].map(v => v + " visits") // qmllint disable type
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
                    values: section.heatSeconds
                    scaleFloor: 1
                    tooltipTitles: section.heatTips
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
                    values: []
                }
            }
        }
    }
}
