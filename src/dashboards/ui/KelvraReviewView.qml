pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Dashboards

// QStringList and QList<QString> are one type; Qt 6.4's qmllint tells them apart.

// The review screen: the period's total, a grouping by apps or categories,
// four panels (time trend, distribution, top items, activity heat map) in
// the first of three arrangements that fits, and the collapsible breakdown.
Item {
    id: root

    required property ScreenContext context
    readonly property alias viewModel: vm
    readonly property bool showsPanels: !vm.showsProgress && vm.loadError === null

    KelvraReviewViewModel {
        id: vm
        context: root.context
    }

    Flickable {
        id: page
        objectName: "reviewPage"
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

            // Header.
            Column {
                Layout.fillWidth: true
                spacing: 4
                Row {
                    spacing: 10
                    ScreenTitle { id: title; text: "Review" }
                    KitBusyIndicator {
                        anchors.verticalCenter: title.verticalCenter
                        width: 14
                        height: 14
                        visible: running
                        running: vm.isReloading
                    }
                }
                Row {
                    spacing: 8
                    Text {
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

            // Grouping.
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Text {
                    text: "Group by"
                    textFormat: Text.PlainText
                    font: ThemeFont.control
                    color: Theme.textSecondary
                }
                KitSegmentedPicker {
                    objectName: "groupByPicker"
                    accessibleName: "Group by"
                    options: vm.groupByOptions
                    value: vm.groupBy
                    titleFor: function(option) { return vm.groupByTitle(option) }
                    onPicked: value => vm.groupBy = value
                }
                Text {
                    Layout.fillWidth: true
                    text: "Trend, distribution, top items, and heatmap stay visible together"
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textTertiary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }

            Item {
                visible: vm.showsProgress
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                KitBusyIndicator {
                    anchors.centerIn: parent
                    running: parent.visible
                }
            }

            DataLoadErrorView {
                visible: !vm.showsProgress && vm.loadError !== null
                Layout.fillWidth: true
                error: vm.loadError
            }

            // The four panels: two columns, mixed, or one column.
            GridLayout {
                id: panels
                objectName: "reviewPanels"
                visible: root.showsPanels
                Layout.fillWidth: true
                readonly property int arrangement: Arrangements.reviewPanels(width)
                columns: arrangement === 2 ? 1 : 2
                columnSpacing: 16
                rowSpacing: 16

                ChartCard {
                    objectName: "trendPanel"
                    Layout.row: 0
                    Layout.column: 0
                    Layout.columnSpan: panels.arrangement === 1 ? 2 : 1
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 320
                    clickable: false
                    bodyHeight: 170
                    minimumHeight: 246
                    title: Kit.numberedSectionTitle(1, "Time Trend")
                    subtitle: "When tracked time rises and falls"

                    TrendChart {
                        objectName: "trendChart"
                        anchors.fill: parent
                        accessibleName: "Time trend"
                        values: vm.trendHours
                        xLabels: vm.trendLabels // qmllint disable type
                        tooltipTitles: vm.trendTooltipTitles // qmllint disable type
                        tooltipValues: vm.trendTooltipValues // qmllint disable type
                    }
                }

                ChartCard {
                    id: distributionPanel
                    objectName: "distributionPanel"
                    Layout.row: panels.arrangement === 0 ? 0 : 1
                    Layout.column: panels.arrangement === 0 ? 1 : 0
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 320
                    readonly property bool beside: Arrangements.donutBesideLegend(bodyWidth, 150)
                    clickable: false
                    bodyHeight: beside ? 170 : Math.max(170, donut.implicitHeight)
                    minimumHeight: 246
                    title: Kit.numberedSectionTitle(2, "Distribution")
                    subtitle: vm.distributionSubtitle

                    DonutChartView {
                        id: donut
                        objectName: "distributionChart"
                        width: parent.width
                        height: implicitHeight
                        anchors.verticalCenter: parent.verticalCenter
                        ringSize: distributionPanel.beside ? 150 : 126
                        legendPlacement: distributionPanel.beside ? "trailing" : "below"
                        spacing: distributionPanel.beside ? 16 : 10
                        slices: vm.distributionSlices
                    }
                }

                ChartCard {
                    objectName: "topItemsPanel"
                    Layout.row: panels.arrangement === 0 ? 1 : 2
                    Layout.column: 0
                    Layout.columnSpan: panels.arrangement === 1 ? 2 : 1
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 320
                    clickable: false
                    bodyHeight: 170
                    minimumHeight: 246
                    title: vm.topItemsTitle
                    subtitle: "Largest contributors in this period"

                    HorizontalBarChart {
                        objectName: "topItemsChart"
                        anchors.fill: parent
                        accessibleName: vm.topItemsTitle
                        values: vm.topItemHours
                        names: vm.topItemNames // qmllint disable type
                        keys: vm.topItemColorNames // qmllint disable type
                        colorNames: vm.topItemColorNames // qmllint disable type
                        valueLabels: vm.topItemValueTexts // qmllint disable type
                        tooltipTitles: vm.topItemNames // qmllint disable type
                        tooltipValues: vm.topItemValueTexts // qmllint disable type
                    }
                }

                ChartCard {
                    objectName: "heatmapPanel"
                    Layout.row: panels.arrangement === 2 ? 3 : 1
                    Layout.column: panels.arrangement === 2 ? 0 : 1
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 320
                    clickable: false
                    bodyHeight: 170
                    minimumHeight: 246
                    title: Kit.numberedSectionTitle(4, "Activity Heatmap")
                    subtitle: "Weekday and hour concentration"

                    HeatmapGrid {
                        objectName: "activityHeatmap"
                        width: parent.width
                        height: Math.min(parent.height, implicitHeight)
                        anchors.verticalCenter: parent.verticalCenter
                        accessibleName: "Activity heat map"
                        values: vm.heatmapSeconds
                        tooltipTitles: vm.heatmapTooltips // qmllint disable type
                    }
                }
            }

            GlassCard {
                objectName: "breakdownCard"
                visible: root.showsPanels
                Layout.fillWidth: true

                Column {
                    width: parent.width
                    spacing: 12

                    BreakdownHeader {
                        objectName: "breakdownHeader"
                        width: parent.width
                        title: Kit.numberedSectionTitle(5, "Detailed Breakdown")
                        subtitle: "Full ranked table kept below the visualization dashboard"
                        countText: vm.breakdownCountText
                        expanded: vm.isDetailTableExpanded
                        onClicked: vm.toggleDetailTable()
                    }

                    // Built only while open.
                    Column {
                        objectName: "breakdownTable"
                        width: parent.width
                        visible: vm.isDetailTableExpanded
                        spacing: 0

                        RankedTableRow {
                            width: parent.width
                            header: true
                            kind: vm.groupBy
                            sessionsWidth: 70
                            sessionsTitle: "SESSIONS"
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
                                kind: vm.groupBy
                                provider: root.context.iconProvider
                                sessionsWidth: 70
                            }
                        }
                    }
                }
            }
        }
    }
}
