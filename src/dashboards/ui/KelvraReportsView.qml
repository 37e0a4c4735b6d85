import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Dashboards

// The reports screen: header with the export, the grouping and format
// pickers, three summary cards, the chart of the grouping, the weekday
// averages and the data table. One list: the sections are its header and
// the table rows its delegates, so a year of days scrolls without building
// every row.
Item {
    id: root

    required property ScreenContext context
    readonly property alias viewModel: vm
    readonly property bool showsSections: !vm.showsProgress && vm.loadError === null
    // The category chart's colours, which the table's dots repeat.
    readonly property var categoryColors: vm.chartKind === "category" ? Theme.palette.seriesColorMap(vm.chartKeys) : ({})

    KelvraReportsViewModel {
        id: vm
        context: root.context
    }

    component EmptyText: Text {
        topPadding: 20
        bottomPadding: 20
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        font: ThemeFont.body
        color: Theme.textTertiary
    }

    PageListView {
        id: page
        objectName: "reportsPage"
        anchors.fill: parent
        anchors.leftMargin: -32
        anchors.rightMargin: -32
        anchors.topMargin: -24
        anchors.bottomMargin: -24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        readonly property real contentWidthInset: width - 64

        model: root.showsSections ? vm.tableRows : null

        header: Item {
            width: page.width
            height: sections.implicitHeight + 32

            ColumnLayout {
                id: sections
                x: 32
                y: 32
                width: page.contentWidthInset
                spacing: 20

                // Title, range and the export.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Column {
                        Layout.fillWidth: true
                        spacing: 4
                        Row {
                            spacing: 10
                            ScreenTitle { id: title; objectName: "reportsTitle"; text: "Reports" }
                            KitBusyIndicator {
                                anchors.verticalCenter: title.verticalCenter
                                width: 14
                                height: 14
                                visible: running
                                running: vm.isReloading
                            }
                        }
                        Text {
                            text: root.context.filter.dateRangeDescription
                            textFormat: Text.PlainText
                            font: ThemeFont.caption
                            color: Theme.textTertiary
                        }
                    }
                    PrimaryButton {
                        id: exportButton
                        objectName: "exportButton"
                        text: vm.isExporting ? "Exporting\u2026" : "Export"
                        enabled: !vm.isExporting
                        onClicked: vm.exportReport()
                        contentItem: Row {
                            spacing: 6
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 13
                                height: 13
                                name: "square.and.arrow.up"
                                color: exportButton.contentColor
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: exportButton.text
                                textFormat: Text.PlainText
                                font.family: ThemeFont.body.family
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: exportButton.contentColor
                            }
                        }
                    }
                }

                // Grouping and format.
                Flow {
                    Layout.fillWidth: true
                    spacing: 16
                    KitSegmentedPicker {
                        objectName: "groupingPicker"
                        accessibleName: "Group by"
                        options: vm.groupingOptions
                        value: vm.grouping
                        titleFor: function(option) { return vm.groupingTitle(option) }
                        onPicked: value => vm.grouping = value
                    }
                    KitSegmentedPicker {
                        objectName: "formatPicker"
                        accessibleName: "Format"
                        options: vm.formatOptions
                        value: vm.exportFormat
                        titleFor: function(option) { return vm.formatTitle(option) }
                        onPicked: value => vm.exportFormat = value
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

                // Summary cards.
                GridLayout {
                    visible: root.showsSections
                    Layout.fillWidth: true
                    columns: 3
                    columnSpacing: 12
                    ReportSummaryCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "TOTAL TIME"
                        value: vm.totalTimeText
                        detail: root.context.filter.dateRangeDescription
                        color: Theme.accent
                    }
                    ReportSummaryCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "APPS TRACKED"
                        value: vm.appsTrackedText
                        detail: vm.categoriesText
                        color: Theme.accentHover
                    }
                    ReportSummaryCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "TOP APP"
                        value: vm.topAppText
                        detail: vm.topAppDurationText
                        color: Theme.positive
                    }
                }

                // 01: the chart of the grouping.
                ColumnLayout {
                    visible: root.showsSections
                    Layout.fillWidth: true
                    spacing: 12
                    SectionTitle { text: vm.chartTitle }
                    EmptyText {
                        visible: vm.chartHours.length === 0
                        Layout.fillWidth: true
                        text: vm.chartEmptyText
                    }
                    // Only the grouping's chart exists: a hidden chart would
                    // still build a bar for every value it is given.
                    // One loader per height, so a new chart is built at its size.
                    Loader {
                        active: vm.chartKind !== "day" && vm.chartHours.length > 0
                        visible: active
                        Layout.fillWidth: true
                        Layout.preferredHeight: 240
                        sourceComponent: distributionChart
                    }
                    Loader {
                        active: vm.chartKind === "day" && vm.chartHours.length > 0
                        visible: active
                        Layout.fillWidth: true
                        Layout.preferredHeight: 200
                        sourceComponent: dailyChart
                    }
                }

                // 02: weekday averages.
                ColumnLayout {
                    visible: root.showsSections
                    Layout.fillWidth: true
                    spacing: 12
                    SectionTitle { text: Kit.numberedSectionTitle(2, "Weekday Averages") }
                    EmptyText {
                        visible: vm.weekdayHours.length === 0
                        Layout.fillWidth: true
                        text: "Not enough data for weekday averages."
                    }
                    VerticalBarChart {
                        objectName: "weekdayChart"
                        visible: vm.weekdayHours.length > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 180
                        accessibleName: "Weekday averages"
                        values: vm.weekdayHours
                        xLabels: vm.weekdayLabels
                        gradientFill: true
                        maxBarWidth: 44
                        valueLabels: vm.weekdayValueTexts
                        valueLabelFont: Qt.font({ family: ThemeFont.monospaceFamily, pixelSize: 8, weight: Font.Medium })
                        tooltipTitles: vm.weekdayLabels
                        tooltipValues: vm.weekdayValueTexts
                    }
                }

                // 03: the table's title and column titles; the rows follow.
                ColumnLayout {
                    visible: root.showsSections
                    Layout.fillWidth: true
                    spacing: 12
                    SectionTitle { text: Kit.numberedSectionTitle(3, "Report Data") }
                    RankedTableRow {
                        objectName: "tableHeader"
                        Layout.fillWidth: true
                        header: true
                        kind: vm.grouping
                        sessionsWidth: 70
                        sessionsTitle: "SESSIONS"
                        headerBottomPadding: 6
                    }
                }
            }
        }

        delegate: Item {
            id: rowItem
            required property string rank
            required property string name
            required property string dateText
            required property string timeText
            required property string sessionsText
            required property string shareText
            required property bool isLast
            width: page.width
            height: row.implicitHeight

            RankedTableRow {
                id: row
                x: 32
                width: page.contentWidthInset
                kind: vm.grouping
                provider: root.context.iconProvider
                showsDot: vm.grouping === "category"
                dotColor: root.categoryColors[rowItem.name] ?? Theme.palette.appColor(rowItem.name)
                iconSize: 14
                sessionsWidth: 70
                showsShareBar: false
                verticalPadding: 6
                rank: rowItem.rank
                name: rowItem.name
                dateText: rowItem.dateText
                timeText: rowItem.timeText
                sessionsText: rowItem.sessionsText
                shareText: rowItem.shareText
                isLast: rowItem.isLast
            }
        }

        footer: Item { width: page.width; height: 24 + 16 }
    }

    Component {
        id: distributionChart
        HorizontalBarChart {
            objectName: "distributionChart"
            accessibleName: vm.chartTitle
            values: vm.chartHours
            names: vm.chartNames
            keys: vm.chartKeys
            colorNames: vm.chartKind === "category" ? vm.chartKeys : []
            color: Theme.withAlpha(Theme.accent, 0.75)
            valueAxisVisible: true
            maxBarHeight: 18
            tooltipTitles: vm.chartNames
            tooltipValues: vm.chartValueTexts
        }
    }

    Component {
        id: dailyChart
        VerticalBarChart {
            objectName: "dailyChart"
            accessibleName: vm.chartTitle
            values: vm.chartHours
            xLabels: vm.chartNames
            color: Theme.withAlpha(Theme.accent, 0.7)
            maxBarWidth: 28
            tooltipTitles: vm.dayTooltipTitles
            tooltipValues: vm.chartValueTexts
        }
    }

    KitAlert {
        id: exportAlert
        objectName: "exportAlert"
        title: "Export failed"
        message: vm.exportErrorMessage
        buttonText: "OK"
        onAccepted: vm.dismissExportError()
        onRejected: vm.dismissExportError()
    }
    Connections {
        target: vm
        function onExportChanged() {
            if (vm.exportFailed && !exportAlert.opened)
                exportAlert.open()
        }
    }
}
