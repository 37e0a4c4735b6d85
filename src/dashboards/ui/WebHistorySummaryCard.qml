import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Dashboards

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The overview's web-history summary: visits of the period's busiest
// domains, the top domain, five domains with their shares and the visits by
// hour. It loads after the dashboard (its view model waits); while it
// reloads it keeps what it shows and its badge reads "Loading…". The whole
// card, a domain row and the chart open the web-history screen.
Item {
    id: root

    property var model  // the KelvraOverviewViewModel
    signal clicked()

    readonly property bool inColumns: Arrangements.webSummaryInColumns(card.availableWidth)

    implicitHeight: card.implicitHeight

    GlassCard {
        id: card
        width: root.width

        ColumnLayout {
            width: card.availableWidth
            spacing: 14

            // Title block, badge.
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Column {
                    Layout.fillWidth: true
                    spacing: 3
                    SectionTitle { text: Kit.numberedSectionTitle(5, "Web History") }
                    Text {
                        text: "Browsing activity for the selected period"
                        textFormat: Text.PlainText
                        font: ThemeFont.caption
                        color: Theme.textTertiary
                    }
                }
                Row {
                    Layout.alignment: Qt.AlignTop
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11
                        height: 11
                        name: root.model.isWebHistoryLoading ? "clock.arrow.circlepath" : "globe"
                        color: Theme.accent
                        knockoutColor: Theme.surface
                    }
                    Text {
                        objectName: "webBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.webBadgeText
                        textFormat: Text.PlainText
                        font: ThemeFont.caption
                        color: Theme.accent
                    }
                }
            }

            // Placeholder while there is nothing to keep on screen.
            Loader {
                Layout.fillWidth: true
                Layout.preferredHeight: 136
                active: root.model.webBody === "skeleton"
                visible: active
                sourceComponent: placeholder
                Accessible.name: "Loading web history"
            }

            Text {
                objectName: "webError"
                visible: root.model.webBody === "error"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: root.model.webErrorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: ThemeFont.captionMedium
                color: Theme.textTertiary
            }

            Item {
                visible: root.model.webBody === "empty"
                Layout.fillWidth: true
                Layout.preferredHeight: 110
                Text {
                    anchors.centerIn: parent
                    text: "No web history for this period."
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                }
            }

            GridLayout {
                id: content
                visible: root.model.webBody === "content"
                Layout.fillWidth: true
                columns: root.inColumns ? 3 : 2
                columnSpacing: root.inColumns ? 18 : 16
                rowSpacing: 14

                // Summary column.
                Column {
                    Layout.alignment: Qt.AlignTop
                    Layout.maximumWidth: 260
                    spacing: 10
                    Row {
                        spacing: 8
                        Text {
                            id: bigNumber
                            objectName: "webTotal"
                            text: root.model.webTotalVisitsText
                            textFormat: Text.PlainText
                            font.family: ThemeFont.body.family
                            font.pixelSize: 30
                            font.bold: true
                            color: Theme.textPrimary
                        }
                        Text {
                            anchors.baseline: bigNumber.baseline
                            text: "visits"
                            textFormat: Text.PlainText
                            font: ThemeFont.caption
                            color: Theme.textTertiary
                        }
                    }
                    Column {
                        spacing: 3
                        Text {
                            text: "TOP DOMAIN"
                            textFormat: Text.PlainText
                            font: ThemeFont.caption
                            color: Theme.textTertiary
                        }
                        Text {
                            width: Math.min(implicitWidth, 260)
                            text: root.model.webTopDomain
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.textPrimary
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                }

                // Domain list (the wrapper keeps the rows' width out of the layout's sums).
                Item {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: domainList.implicitHeight
                    Column {
                    id: domainList
                    // The row whose own tooltip shows; the card's help keeps quiet meanwhile.
                    property Item hoveredRow: null
                    width: parent.width
                    spacing: 7
                    Repeater {
                        model: root.model.webDomains
                        Item {
                            id: domainRow
                            objectName: "webDomainRow"
                            required property var modelData
                            readonly property alias toolTip: domainToolTip
                            width: parent.width
                            height: domainLine.height + 3 + 3

                            RowLayout {
                                id: domainLine
                                width: parent.width
                                spacing: 8
                                Text {
                                    Layout.preferredWidth: 24
                                    text: domainRow.modelData.rank
                                    textFormat: Text.PlainText
                                    font: ThemeFont.caption
                                    color: Theme.textTertiary
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: domainRow.modelData.domain
                                    textFormat: Text.PlainText
                                    font: ThemeFont.captionMedium
                                    color: Theme.textPrimary
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                                Text {
                                    Layout.leftMargin: 8
                                    text: domainRow.modelData.visitsText
                                    textFormat: Text.PlainText
                                    font: ThemeFont.caption
                                    color: Theme.textSecondary
                                }
                            }
                            Rectangle {
                                y: domainLine.height + 3
                                width: parent.width * domainRow.modelData.share
                                height: 3
                                radius: 2
                                color: Theme.withAlpha(Theme.accent, 0.28)
                            }
                            HoverHandler {
                                id: rowHover
                                onHoveredChanged: {
                                    if (hovered)
                                        domainList.hoveredRow = domainRow // qmllint disable unqualified
                                    else if (domainList.hoveredRow === domainRow) // qmllint disable unqualified
                                        domainList.hoveredRow = null // qmllint disable unqualified
                                }
                            }
                            KitToolTip {
                                id: domainToolTip
                                visible: rowHover.hovered
                                text: "Open Web History filtered context for " + domainRow.modelData.domain
                            }
                        }
                    }
                    }
                }

                // Visits by hour.
                VerticalBarChart {
                    id: hourly
                    objectName: "webHourlyChart"
                    Layout.columnSpan: root.inColumns ? 1 : 2
                    Layout.fillWidth: !root.inColumns
                    Layout.preferredWidth: root.inColumns ? 280 : -1
                    Layout.preferredHeight: 120
                    accessibleName: "Visits by hour"
                    bars: root.model.webHourBars
                    valueMax: root.model.webHourValueMax
                    valueAxisVisible: false
                    hourMarks: [0, 6, 12, 18]
                    barRadius: 2
                    color: Theme.withAlpha(Theme.accent, 0.72)
                    dimmedOpacity: 0.25
                    axisFont: ThemeFont.caption
                }
            }
        }
    }

    TapHandler { onTapped: root.clicked() }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    // One tooltip at a time: the help waits while a row or a bar says more.
    KitToolTip {
        objectName: "webHistoryHelp"
        visible: hover.hovered && hourly.hoveredIndex < 0 && domainList.hoveredRow === null
        text: "Open Web History for this period"
    }

    Component {
        id: placeholder
        Item {
            id: skeleton
            readonly property bool wide: root.inColumns // qmllint disable unqualified
            GridLayout {
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                columns: skeleton.wide ? 3 : 2
                columnSpacing: skeleton.wide ? 18 : 16
                rowSpacing: 14
                Column {
                    Layout.alignment: Qt.AlignTop
                    Layout.maximumWidth: 260
                    spacing: 10
                    SkeletonLoader { loaderWidth: 72; loaderHeight: 30; cornerRadius: 6 }
                    SkeletonLoader { loaderWidth: skeleton.wide ? 120 : 150; loaderHeight: 12 }
                    SkeletonLoader { visible: skeleton.wide; loaderWidth: 170; loaderHeight: 12 }
                }
                Column {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 9
                    Repeater {
                        model: 5
                        RowLayout {
                            required property int index
                            width: parent.width
                            spacing: 8
                            SkeletonLoader { loaderWidth: 24; loaderHeight: 12; cornerRadius: 3 }
                            SkeletonLoader {
                                loaderWidth: skeleton.wide ? 140 - 12 * index : 130 - 10 * index // qmllint disable unqualified
                                loaderHeight: 12
                                cornerRadius: 3
                            }
                            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                            SkeletonLoader { visible: skeleton.wide; loaderWidth: 28; loaderHeight: 12; cornerRadius: 3 } // qmllint disable unqualified
                        }
                    }
                }
                // The kit's placeholder chart is 200 high: drawn at 60 %.
                Item {
                    Layout.columnSpan: skeleton.wide ? 1 : 2
                    Layout.fillWidth: true
                    Layout.minimumWidth: skeleton.wide ? 280 : 0
                    Layout.preferredHeight: 120
                    SkeletonBarChart {
                        width: parent.width
                        height: 200
                        barCount: 12
                        transform: Scale { yScale: 0.6 }
                    }
                }
            }
        }
    }
}
