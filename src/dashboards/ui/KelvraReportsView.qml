import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Dashboards

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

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

        rows: root.showsSections ? vm.tableRows : null

        header: Item {
            width: page.width // qmllint disable unqualified
            height: sections.implicitHeight + 32

            ColumnLayout {
                id: sections
                x: 32
                y: 32
                width: page.contentWidthInset // qmllint disable unqualified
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
                                running: vm.isReloading // qmllint disable unqualified
                            }
                        }
                        Text {
                            text: root.context.filter.dateRangeDescription // qmllint disable unqualified
                            textFormat: Text.PlainText
                            font: ThemeFont.caption
                            color: Theme.textTertiary
                        }
                    }
                    PrimaryButton {
                        id: exportButton
                        objectName: "exportButton"
                        text: vm.isExporting ? "Exporting\u2026" : "Export" // qmllint disable unqualified
                        enabled: !vm.isExporting // qmllint disable unqualified
                        onClicked: vm.exportReport() // qmllint disable unqualified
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
                        options: vm.groupingOptions // qmllint disable unqualified
                        value: vm.grouping // qmllint disable unqualified
                        titleFor: function(option) { return vm.groupingTitle(option) }
                        onPicked: value => vm.grouping = value
                    }
                    KitSegmentedPicker {
                        objectName: "formatPicker"
                        accessibleName: "Format"
                        options: vm.formatOptions // qmllint disable unqualified
                        value: vm.exportFormat // qmllint disable unqualified
                        titleFor: function(option) { return vm.formatTitle(option) }
                        onPicked: value => vm.exportFormat = value
                    }
                }

                Item {
                    visible: vm.showsProgress // qmllint disable unqualified
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    KitBusyIndicator {
                        anchors.centerIn: parent
                        running: parent.visible
                    }
                }

                DataLoadErrorView {
                    visible: !vm.showsProgress && vm.loadError !== null // qmllint disable unqualified
                    Layout.fillWidth: true
                    error: vm.loadError // qmllint disable unqualified
                }

                // Summary cards.
                GridLayout {
                    visible: root.showsSections // qmllint disable unqualified
                    Layout.fillWidth: true
                    columns: 3
                    columnSpacing: 12
                    ReportSummaryCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "TOTAL TIME"
                        value: vm.totalTimeText // qmllint disable unqualified
                        detail: root.context.filter.dateRangeDescription // qmllint disable unqualified
                        color: Theme.accent
                    }
                    ReportSummaryCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "APPS TRACKED"
                        value: vm.appsTrackedText // qmllint disable unqualified
                        detail: vm.categoriesText // qmllint disable unqualified
                        color: Theme.accentHover
                    }
                    ReportSummaryCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        title: "TOP APP"
                        value: vm.topAppText // qmllint disable unqualified
                        detail: vm.topAppDurationText // qmllint disable unqualified
                        color: Theme.positive
                    }
                }

                // 01: the chart of the grouping.
                ColumnLayout {
                    visible: root.showsSections // qmllint disable unqualified
                    Layout.fillWidth: true
                    spacing: 12
                    SectionTitle { text: vm.chartTitle } // qmllint disable unqualified
                    EmptyText {
                        visible: vm.chartBars.length === 0 // qmllint disable unqualified
                        Layout.fillWidth: true
                        text: vm.chartEmptyText // qmllint disable unqualified
                    }
                    // Only the grouping's chart exists: a hidden chart would
                    // still build a bar for every value it is given.
                    // One loader per height, so a new chart is built at its size.
                    Loader {
                        active: vm.chartKind !== "day" && vm.chartBars.length > 0 // qmllint disable unqualified
                        visible: active
                        Layout.fillWidth: true
                        Layout.preferredHeight: 240
                        sourceComponent: distributionChart // qmllint disable unqualified
                    }
                    Loader {
                        active: vm.chartKind === "day" && vm.chartBars.length > 0 // qmllint disable unqualified
                        visible: active
                        Layout.fillWidth: true
                        Layout.preferredHeight: 200
                        sourceComponent: dailyChart // qmllint disable unqualified
                    }
                }

                // 02: weekday averages.
                ColumnLayout {
                    visible: root.showsSections // qmllint disable unqualified
                    Layout.fillWidth: true
                    spacing: 12
                    SectionTitle { text: Kit.numberedSectionTitle(2, "Weekday Averages") }
                    EmptyText {
                        visible: vm.weekdayBars.length === 0 // qmllint disable unqualified
                        Layout.fillWidth: true
                        text: "Not enough data for weekday averages."
                    }
                    VerticalBarChart {
                        objectName: "weekdayChart"
                        visible: vm.weekdayBars.length > 0 // qmllint disable unqualified
                        Layout.fillWidth: true
                        Layout.preferredHeight: 180
                        accessibleName: "Weekday averages"
                        bars: vm.weekdayBars // qmllint disable unqualified
                        gradientFill: true
                        maxBarWidth: 44
                        valueLabelFont: Qt.font({ family: ThemeFont.monospaceFamily, pixelSize: 8, weight: Font.Medium })
                    }
                }

                // 03: the table's title and column titles; the rows follow.
                ColumnLayout {
                    visible: root.showsSections // qmllint disable unqualified
                    Layout.fillWidth: true
                    spacing: 12
                    SectionTitle { text: Kit.numberedSectionTitle(3, "Report Data") }
                    RankedTableRow {
                        objectName: "tableHeader"
                        Layout.fillWidth: true
                        header: true
                        kind: vm.grouping // qmllint disable unqualified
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
            // The row itself, so the keyboard's ring goes round it.
            x: 32
            width: page.contentWidthInset // qmllint disable unqualified
            height: row.implicitHeight

            RankedTableRow {
                id: row
                width: parent.width
                kind: vm.grouping // qmllint disable unqualified
                provider: root.context.iconProvider // qmllint disable unqualified
                showsDot: vm.grouping === "category" // qmllint disable unqualified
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

        footer: Item { width: page.width; height: 24 + 16 } // qmllint disable unqualified
    }

    Component {
        id: distributionChart
        HorizontalBarChart {
            objectName: "distributionChart"
            accessibleName: vm.chartTitle // qmllint disable unqualified
            bars: vm.chartBars // qmllint disable unqualified
            color: Theme.withAlpha(Theme.accent, 0.75)
            valueAxisVisible: true
            maxBarHeight: 18
        }
    }

    Component {
        id: dailyChart
        VerticalBarChart {
            objectName: "dailyChart"
            accessibleName: vm.chartTitle // qmllint disable unqualified
            bars: vm.chartBars // qmllint disable unqualified
            color: Theme.withAlpha(Theme.accent, 0.7)
            maxBarWidth: 28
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
