pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Dashboards
import Kelvra.Screen

// QStringList and QList<QString> are one type; Qt 6.4's qmllint tells them apart.

// The overview: header with the period's total and its change, four stat
// cards, the insight ticker, four chart cards, the web-history summary and
// the ranked breakdown, on one scrolling page. The view model decides; this
// file lays out.
Item {
    id: root

    required property ScreenContext context
    readonly property alias viewModel: vm

    KelvraOverviewViewModel {
        id: vm
        context: root.context
    }

    // The page scrolls under the screen's margins, so the ticker can reach
    // past the content edges as its design asks.
    Flickable {
        id: page
        objectName: "overviewPage"
        anchors.fill: parent
        anchors.leftMargin: -32
        anchors.rightMargin: -32
        anchors.topMargin: -24
        anchors.bottomMargin: -24
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 48 + 16
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 32
            y: 24 + 8
            width: page.width - 64
            spacing: 20

            // Header: title block beside the cards, or above them.
            GridLayout {
                id: header
                Layout.fillWidth: true
                readonly property bool sideBySide: Arrangements.headerSideBySide(width, titleBlock.implicitWidth,
                                                                                  cards.rowWidth)
                columns: sideBySide ? 2 : 1
                columnSpacing: 16
                rowSpacing: 12

                Column {
                    id: titleBlock
                    Layout.minimumWidth: header.sideBySide ? 250 : 0
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 4

                    Row {
                        spacing: 10
                        ScreenTitle {
                            id: title
                            text: "Overview"
                        }
                        PeriodDeltaBadge {
                            anchors.baseline: title.baseline
                            visible: vm.deltaVisible
                            rising: vm.deltaRising
                            text: vm.deltaText
                        }
                    }
                    Row {
                        spacing: 8
                        Text {
                            objectName: "dateRange"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.context.filter.dateRangeDescription
                            textFormat: Text.PlainText
                            font: ThemeFont.caption
                            color: Theme.textTertiary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: vm.periodTotalText.length > 0
                            text: "\u2014"
                            textFormat: Text.PlainText
                            font: ThemeFont.caption
                            color: Theme.textTertiary
                        }
                        Text {
                            objectName: "periodTotal"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: vm.periodTotalText.length > 0
                            text: vm.periodTotalText
                            textFormat: Text.PlainText
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 10
                            font.bold: true
                            color: Theme.accent
                        }
                    }
                }

                GridLayout {
                    id: cards
                    Layout.fillWidth: true
                    readonly property real rowWidth: total.implicitWidth + daily.implicitWidth + peak.implicitWidth
                                                     + topApp.implicitWidth + 3 * 8
                    columns: Arrangements.statCardsInOneRow(width, rowWidth) ? 4 : 2
                    columnSpacing: 8
                    rowSpacing: 8

                    KelvraStatCard {
                        id: total
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "TOTAL TIME"
                        value: vm.totalTimeText
                        detail: root.context.filter.rangeLabel.toUpperCase()
                        icon: "clock.fill"
                        color: Theme.accent
                    }
                    KelvraStatCard {
                        id: daily
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "DAILY AVG"
                        value: vm.dailyAverageText
                        detail: "AVG PER DAY"
                        icon: "chart.line.uptrend.xyaxis"
                        color: Theme.positive
                    }
                    KelvraStatCard {
                        id: peak
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "PEAK HOUR"
                        value: vm.peakHourText
                        detail: vm.peakHourDurationText
                        icon: "flame.fill"
                        color: Theme.warning
                    }
                    KelvraStatCard {
                        id: topApp
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "TOP APP"
                        value: vm.topAppText
                        detail: vm.topAppDurationText
                        icon: "square.grid.2x2.fill"
                        color: Theme.appColors.length > 4 ? Theme.appColors[4] : Theme.accent
                    }
                }
            }

            // Only during the first load.
            OverviewSkeletonView {
                Layout.fillWidth: true
                visible: vm.showsSkeleton
            }

            DataLoadErrorView {
                Layout.fillWidth: true
                visible: !vm.showsSkeleton && vm.loadError !== null
                error: vm.loadError
            }

            // The loaded content; it stays while a reload runs.
            ColumnLayout {
                id: content
                objectName: "overviewContent"
                Layout.fillWidth: true
                visible: !vm.showsSkeleton && vm.loadError === null
                spacing: 20

                InsightTicker {
                    objectName: "insightTicker"
                    Layout.fillWidth: true
                    Layout.leftMargin: -32
                    Layout.rightMargin: -32
                    Layout.preferredHeight: 36
                    visible: vm.insights.length > 0
                    insights: vm.insights
                    automatic: vm.tickerAutoScroll
                    pauseOnHover: vm.tickerPauseOnHover
                    contentInset: 32
                }

                GridLayout {
                    id: charts
                    objectName: "chartGrid"
                    Layout.fillWidth: true
                    readonly property int arrangement: Arrangements.overviewChartGrid(width)
                    columns: arrangement === 2 ? 1 : 2
                    columnSpacing: 16
                    rowSpacing: 16

                    ChartCard {
                        id: trendCard
                        objectName: "trendCard"
                        Layout.row: 0
                        Layout.column: 0
                        Layout.columnSpan: charts.arrangement === 1 ? 2 : 1
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 320
                        title: Kit.numberedSectionTitle(1, vm.trendTitle)
                        subtitle: "Hover points for detail \u00B7 click for sessions"
                        helpText: "Open Details for this period"
                        suppressHelp: trend.hoveredIndex >= 0
                        onClicked: root.context.navigate("details")

                        Text {
                            anchors.centerIn: parent
                            visible: vm.trendHours.length === 0
                            text: "No trend data for this period."
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: Theme.textTertiary
                        }
                        TrendChart {
                            id: trend
                            objectName: "trendChart"
                            anchors.fill: parent
                            visible: vm.trendHours.length > 0
                            accessibleName: "Time trend"
                            values: vm.trendHours
                            valueMax: vm.trendValueMax
                            xLabels: vm.trendXLabels // qmllint disable type
                            xLabelStride: vm.trendXLabelStride
                            tooltipTitles: vm.trendTooltipTitles // qmllint disable type
                            tooltipValues: vm.trendTooltipValues // qmllint disable type
                        }
                    }

                    ChartCard {
                        id: distributionCard
                        objectName: "distributionCard"
                        Layout.row: charts.arrangement === 0 ? 0 : 1
                        Layout.column: charts.arrangement === 0 ? 1 : 0
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 320
                        title: Kit.numberedSectionTitle(2, "Distribution")
                        subtitle: "Hover slices for app share \u00B7 click for apps"
                        helpText: "Open Projects / app breakdown"
                        suppressHelp: donut.hoveredIndex >= 0
                        onClicked: root.context.navigate("projects")

                        Text {
                            anchors.centerIn: parent
                            visible: vm.distributionSlices.length === 0
                            text: "No app data for this period."
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: Theme.textTertiary
                        }
                        DonutChartView {
                            id: donut
                            objectName: "distributionChart"
                            readonly property bool beside: Arrangements.donutBesideLegend(distributionCard.bodyWidth, 118)
                            visible: vm.distributionSlices.length > 0
                            width: parent.width
                            anchors.verticalCenter: parent.verticalCenter
                            height: implicitHeight
                            ringSize: beside ? 118 : 100
                            legendPlacement: beside ? "trailing" : "below"
                            spacing: beside ? 16 : 8
                            slices: vm.distributionSlices
                        }
                    }

                    ChartCard {
                        id: topAppsCard
                        objectName: "topAppsCard"
                        Layout.row: charts.arrangement === 0 ? 1 : charts.arrangement === 1 ? 2 : 2
                        Layout.column: 0
                        Layout.columnSpan: charts.arrangement === 1 ? 2 : 1
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 320
                        title: Kit.numberedSectionTitle(3, "Top Apps")
                        subtitle: "Hover bars for share \u00B7 click for apps"
                        helpText: "Open Projects / app breakdown"
                        suppressHelp: bars.hoveredIndex >= 0
                        onClicked: root.context.navigate("projects")

                        Text {
                            anchors.centerIn: parent
                            visible: vm.topAppHours.length === 0
                            text: "No app data for this period."
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: Theme.textTertiary
                        }
                        HorizontalBarChart {
                            id: bars
                            objectName: "topAppsChart"
                            anchors.fill: parent
                            visible: vm.topAppHours.length > 0
                            accessibleName: "Top apps"
                            values: vm.topAppHours
                            names: vm.topAppNames // qmllint disable type
                            keys: vm.topAppNames // qmllint disable type
                            colorNames: vm.topAppColorNames // qmllint disable type
                            valueLabels: vm.topAppValueLabels // qmllint disable type
                            tooltipTitles: vm.topAppNames // qmllint disable type
                            tooltipValues: vm.topAppTooltipValues // qmllint disable type
                            dimmedOpacity: 0.28
                        }
                    }

                    ChartCard {
                        id: heatmapCard
                        objectName: "heatmapCard"
                        Layout.row: charts.arrangement === 0 ? 1 : charts.arrangement === 1 ? 1 : 3
                        Layout.column: charts.arrangement === 2 ? 0 : 1
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 320
                        title: Kit.numberedSectionTitle(4, "Activity Heatmap")
                        subtitle: "Hover cells for exact time \u00B7 click for sessions"
                        helpText: "Open Details for this period"
                        suppressHelp: heatmap.hoveredIndex >= 0
                        onClicked: root.context.navigate("details")

                        HeatmapGrid {
                            id: heatmap
                            objectName: "activityHeatmap"
                            width: parent.width
                            height: Math.min(parent.height, implicitHeight)
                            anchors.verticalCenter: parent.verticalCenter
                            accessibleName: "Activity heat map"
                            values: vm.heatmapSeconds
                            scaleMax: vm.heatmapScaleMax
                            tooltipTitles: vm.heatmapTooltips // qmllint disable type
                        }
                    }
                }

                WebHistorySummaryCard {
                    objectName: "webHistoryCard"
                    Layout.fillWidth: true
                    model: vm
                    onClicked: root.context.navigate("webHistory")
                }

                GlassCard {
                    objectName: "breakdownCard"
                    Layout.fillWidth: true

                    Column {
                        width: parent.width
                        spacing: 12

                        BreakdownHeader {
                            objectName: "breakdownHeader"
                            width: parent.width
                            title: Kit.numberedSectionTitle(6, "Detailed Breakdown")
                            subtitle: vm.breakdownSubtitle
                            countText: vm.breakdownCountText
                            expanded: vm.isDetailTableExpanded
                            onClicked: vm.toggleDetailTable()
                        }

                        Column {
                            objectName: "breakdownTable"
                            width: parent.width
                            visible: vm.isDetailTableExpanded
                            spacing: 0

                            RankedTableRow {
                                width: parent.width
                                header: true
                            }
                            Repeater {
                                model: vm.isDetailTableExpanded ? vm.breakdownRows : null
                                RankedTableRow {
                                    required rank
                                    required name
                                    required timeText
                                    required sessionsText
                                    required shareText
                                    required shareFraction
                                    required isLast
                                    width: parent.width
                                    provider: root.context.iconProvider
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
