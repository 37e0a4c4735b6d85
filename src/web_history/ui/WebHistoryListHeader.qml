pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.WebHistory

// Everything above the selected tab's rows: title, period and browser chips;
// then either the skeleton (before the first result) or the tiles, the error
// panel, the tab bar and the tab's own controls and cards, ending with the
// top of the table card whose rows follow in the list.
Column {
    id: header

    required property ScreenContext context
    required property WebHistoryViewModel viewModel

    readonly property int tab: viewModel.tab
    readonly property bool timeline: tab === WebHistoryViewModel.Timeline
    readonly property bool domains: tab === WebHistoryViewModel.TopDomains
    readonly property bool activity: tab === WebHistoryViewModel.Activity

    spacing: 24

    // ---- Title, period and browser chips ---------------------------------
    RowLayout {
        width: header.width
        spacing: 20

        Column {
            id: titleBlock
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4

            ScreenTitle {
                width: parent.width
                text: "Web History"
                elide: Text.ElideRight
            }
            Text {
                objectName: "dateRange"
                width: parent.width
                text: header.context.filter.dateRangeDescription
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: ThemeFont.caption
                color: Theme.textTertiary
            }
        }

        Flow {
            id: chips
            objectName: "browserChips"
            // One line at its natural width when it fits; wraps otherwise.
            // Summed as chips come, go and change width: a binding over
            // chipRepeater.itemAt() saw no chip of a header built a slice at
            // a time, nor those of a new browser list of the same length.
            property real naturalWidth: 0
            function measure() {
                let total = 0
                for (let i = 0; i < chipRepeater.count; ++i) {
                    const chip = chipRepeater.itemAt(i)
                    if (chip)
                        total += chip.width
                }
                naturalWidth = total + Math.max(0, chipRepeater.count - 1) * spacing
            }
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            Layout.preferredWidth: Math.min(naturalWidth, header.width * 0.6)
            visible: chipRepeater.count > 0
            spacing: 6

            Repeater {
                id: chipRepeater
                model: header.viewModel.browserChips
                onCountChanged: chips.measure()
                onItemAdded: chips.measure()
                onItemRemoved: chips.measure()

                SegmentedButton {
                    required property browserChip modelData
                    objectName: "chip" + modelData.source
                    // Whole pixels: a fractional edge at the list's clip loses its border.
                    width: Math.ceil(implicitWidth)
                    onWidthChanged: chips.measure()
                    text: modelData.title
                    symbol: modelData.symbol
                    isSelected: modelData.source === header.viewModel.browserFilter
                    tint: Theme.accent
                    onClicked: header.viewModel.selectBrowser(modelData.source)
                }
            }
        }
    }

    WebHistorySkeletonView {
        visible: header.viewModel.showsSkeleton
        width: header.width
    }

    // ---- Tiles, error, tabs and the tab's controls ------------------------
    Column {
        id: content
        visible: !header.viewModel.showsSkeleton
        width: header.width
        spacing: 24
        opacity: visible ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 250; easing.type: Easing.InOutQuad }
        }

        RowLayout {
            objectName: "statTiles"
            width: content.width
            spacing: 12

            StatTile {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                symbol: "globe"
                title: "Total Visits"
                value: header.viewModel.totalVisits
            }
            StatTile {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                symbol: "link"
                title: "Domains"
                value: header.viewModel.domainCount
            }
            StatTile {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                symbol: "chart.line.uptrend.xyaxis"
                title: "Daily Avg"
                value: header.viewModel.dailyAverage
            }
            StatTile {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                symbol: "clock.fill"
                title: "Peak Hour"
                value: header.viewModel.peakHour
            }
        }

        WebHistoryErrorPanel {
            objectName: "errorPanel"
            visible: header.viewModel.hasError
            width: content.width
            message: header.viewModel.errorMessage
            isPermission: header.viewModel.errorIsPermission
            onOpenFolderRequested: header.viewModel.openErrorFolder()
        }

        Column {
            width: content.width
            spacing: 16

            Row {
                objectName: "tabBar"
                spacing: 6

                Repeater {
                    model: header.viewModel.tabs

                    SegmentedButton {
                        required property webHistoryTab modelData
                        objectName: "tab" + modelData.tab
                        text: modelData.title
                        symbol: modelData.symbol
                        isSelected: modelData.tab === header.viewModel.tab
                        tint: Theme.accent
                        onClicked: header.viewModel.selectTab(modelData.tab)
                    }
                }
            }

            // Timeline: the search row, then the top of the visit table.
            Column {
                visible: header.timeline
                width: content.width
                spacing: 12

                Item {
                    width: content.width
                    height: search.height + 16

                    KitSearchField {
                        id: search
                        objectName: "searchField"
                        x: 12
                        y: 8
                        width: parent.width - 24
                        placeholderText: "Search URLs, titles, domains\u2026"
                        text: header.viewModel.searchText
                        onTextEdited: header.viewModel.searchText = text
                        onAccepted: header.viewModel.submitSearch()
                        onCleared: header.viewModel.clearSearch()
                    }
                }

                GlassCard {
                    objectName: "timelineEmpty"
                    visible: header.viewModel.showsTimelineEmpty
                    width: content.width
                    EmptyCardText {
                        width: parent.width
                        text: "NO BROWSING HISTORY FOR THIS PERIOD."
                    }
                }

                TableTop {
                    visible: !header.viewModel.showsTimelineEmpty
                    width: content.width

                    Item {
                        width: parent.width
                        height: parent.height
                        readonly property real domainX: width - 4 - 36 - 160

                        ColumnHeaderText { x: 4; width: 70; text: "TIME" }
                        ColumnHeaderText { x: 74; text: "TITLE / URL" }
                        ColumnHeaderText {
                            x: parent.domainX
                            width: 160
                            horizontalAlignment: Text.AlignRight
                            text: "DOMAIN"
                        }
                        ColumnHeaderText {
                            x: parent.width - 4 - 36
                            width: 36
                            horizontalAlignment: Text.AlignRight
                            text: "SRC"
                        }
                    }
                }
            }

            // Top domains: the chart card, then the top of the domain table.
            Column {
                visible: header.domains
                width: content.width
                spacing: 16

                GlassCard {
                    width: content.width

                    Column {
                        width: parent.width
                        spacing: 12

                        CardHeading { text: "TOP DOMAINS" }

                        HorizontalBarChart {
                            objectName: "topDomainsChart"
                            visible: header.viewModel.hasDomains
                            width: parent.width
                            height: bars.length * 24
                            bars: header.viewModel.domainChartBars
                            valueMax: header.viewModel.domainChartMax
                            valueFormat: Charts.Count
                            nameAlignment: Text.AlignRight
                            maxBarHeight: 16
                            bandFill: 16 / 24
                            barRadius: 0
                            dimmedOpacity: 1
                            accessibleName: "Top domains"
                        }
                    }
                }

                GlassCard {
                    objectName: "domainsEmpty"
                    visible: !header.viewModel.hasDomains
                    width: content.width
                    EmptyCardText {
                        width: parent.width
                        text: "NO DOMAIN DATA FOR THIS PERIOD."
                    }
                }

                TableTop {
                    visible: header.viewModel.hasDomains
                    width: content.width

                    Item {
                        width: parent.width
                        height: parent.height
                        readonly property real visitsX: width - 4 - 90 - 52 - 64

                        ColumnHeaderText { x: 24; width: 28; text: "#" }
                        ColumnHeaderText { x: 52; text: "DOMAIN" }
                        ColumnHeaderText {
                            x: parent.visitsX
                            width: 64
                            horizontalAlignment: Text.AlignRight
                            text: "VISITS"
                        }
                        ColumnHeaderText {
                            x: parent.visitsX + 64
                            width: 52
                            horizontalAlignment: Text.AlignRight
                            text: "%"
                        }
                        ColumnHeaderText {
                            x: parent.visitsX + 64 + 52
                            width: 90
                            horizontalAlignment: Text.AlignRight
                            text: "LAST SEEN"
                        }
                    }
                }
            }

            ActivityCharts {
                visible: header.activity
                width: content.width
                viewModel: header.viewModel
            }
        }
    }

    component ColumnHeaderText: Text {
        textFormat: Text.PlainText
        font.pixelSize: ThemeFont.captionMedium.pixelSize
        font.weight: ThemeFont.captionMedium.weight
        font.letterSpacing: 0.5
        color: Theme.textTertiary
    }
}
