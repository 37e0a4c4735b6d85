pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Telemetry

// QStringList and QList<QString> are one type; Qt 6.4's qmllint tells them apart.

// The Paddox dashboard: focus time per repository and per day for the
// window's range, and the state of the import, which runs every 30 s while
// the screen is shown and telemetry is on.
Item {
    id: root

    required property ScreenContext context

    PaddoxTelemetryViewModel {
        id: model
        context: root.context
    }

    component StatCard: GlassCard {
        id: card
        property string symbol
        property color tint
        property string title
        property string value
        property string caption
        padding: 16
        Layout.fillWidth: true
        Layout.minimumWidth: 180
        RowLayout {
            width: card.availableWidth
            spacing: 12
            SymbolIcon {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                Layout.alignment: Qt.AlignVCenter
                name: card.symbol
                color: card.tint
                knockoutColor: Theme.surface
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textTertiary
                }
                Text {
                    Layout.fillWidth: true
                    text: card.value
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    color: Theme.textPrimary
                }
                Text {
                    Layout.fillWidth: true
                    text: card.caption
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 9
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                }
            }
        }
    }

    component SectionHeader: RowLayout {
        property string symbol
        property string title
        spacing: 8
        SymbolIcon {
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            name: parent.symbol
            color: Theme.accent
            knockoutColor: Theme.surface
        }
        Text {
            text: parent.title
            textFormat: Text.PlainText
            font.family: ThemeFont.sectionTitle.family
            font.pixelSize: ThemeFont.sectionTitle.pixelSize
            font.weight: ThemeFont.sectionTitle.weight
            font.letterSpacing: 1
            color: Theme.textSecondary
        }
    }

    component EmptyNote: Text {
        Layout.fillWidth: true
        Layout.minimumHeight: 90
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font: ThemeFont.body
        color: Theme.textTertiary
    }

    function toneColor(tone) {
        return tone === "positive" ? Theme.positive : tone === "warning" ? Theme.warning : Theme.textTertiary
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: page
            y: 8
            width: scroller.width
            spacing: 20

            // Header: the controls beside the title when they fit, else below it.
            GridLayout {
                id: header
                readonly property bool wide: page.width >= 280 + 16 + controls.implicitWidth
                Layout.fillWidth: true
                columns: wide ? 3 : 1
                rowSpacing: 12
                columnSpacing: 16

                ColumnLayout {
                    Layout.minimumWidth: header.wide ? 280 : 0
                    Layout.fillWidth: !header.wide
                    spacing: 4
                    ScreenTitle { text: qsTr("Paddox") }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Lightweight Paddox work-time tracking by focused app or repo.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: ThemeFont.caption
                        color: Theme.textTertiary
                    }
                }
                Item {
                    visible: header.wide
                    Layout.fillWidth: true
                }
                RowLayout {
                    id: controls
                    objectName: "syncControls"
                    spacing: 10
                    Text {
                        objectName: "syncLabel"
                        text: model.syncLabel
                        textFormat: Text.PlainText
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: model.enabled ? Theme.textTertiary : Theme.warning
                    }
                    KitSwitch {
                        text: qsTr("Enabled")
                        tint: Theme.positive
                        isOn: model.enabled
                        onToggledTo: isOn => model.setTelemetryEnabled(isOn)
                    }
                }
            }

            // Loading card: only before the first load ends.
            GlassCard {
                id: loadingCard
                visible: model.isLoading && !model.hasData
                Layout.fillWidth: true
                ColumnLayout {
                    width: loadingCard.availableWidth
                    spacing: 12
                    RowLayout {
                        spacing: 10
                        KitBusyIndicator { running: loadingCard.visible; implicitWidth: 16; implicitHeight: 16 }
                        Text {
                            text: model.loadingText
                            textFormat: Text.PlainText
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.textSecondary
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.minimumHeight: 60
                        text: qsTr("kelvra stores only small focus intervals: start, end, duration, and app/repo metadata. No transcripts or trace payloads are imported.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: ThemeFont.body
                        color: Theme.textTertiary
                    }
                }
            }

            DataLoadErrorView {
                visible: !loadingCard.visible && model.loadError !== null
                Layout.fillWidth: true
                error: model.loadError
            }

            // The dashboard.
            ColumnLayout {
                visible: !loadingCard.visible && model.loadError === null && model.hasData
                Layout.fillWidth: true
                spacing: 20

                GridLayout {
                    objectName: "statCards"
                    Layout.fillWidth: true
                    columns: page.width >= 744 ? 4 : 2
                    rowSpacing: 8
                    columnSpacing: 8
                    StatCard {
                        symbol: "timer"
                        tint: Theme.accent
                        title: qsTr("FOCUS TIME")
                        value: model.focusTimeText
                        caption: qsTr("PADDOX PANES")
                    }
                    StatCard {
                        symbol: "folder.fill"
                        tint: Theme.appColors.length >= 5 ? Theme.appColors[4] : Theme.accentHover
                        title: qsTr("APPS / REPOS")
                        value: model.repoCountText
                        caption: qsTr("WITH WORK TIME")
                    }
                    StatCard {
                        symbol: "arrow.left.arrow.right"
                        tint: Theme.positive
                        title: qsTr("INTERVALS")
                        value: model.intervalCountText
                        caption: qsTr("FOCUS SWITCHES")
                    }
                    StatCard {
                        symbol: "internaldrive.fill"
                        tint: Theme.warning
                        title: qsTr("CACHE")
                        value: qsTr("LIGHT")
                        caption: qsTr("FOCUS ONLY")
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 20

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 20

                        GlassCard {
                            id: workCard
                            Layout.fillWidth: true
                            ColumnLayout {
                                width: workCard.availableWidth
                                spacing: 14
                                SectionHeader { symbol: "folder.fill"; title: qsTr("APP / REPO WORK TIME") }
                                EmptyNote {
                                    visible: model.repoRows.length === 0
                                    text: qsTr("No completed Paddox focus intervals yet.")
                                }
                                Repeater {
                                    model: model.repoRows
                                    delegate: ColumnLayout {
                                        id: repoRow
                                        required property var modelData
                                        Layout.fillWidth: true
                                        spacing: 6
                                        RowLayout {
                                            Layout.fillWidth: true
                                            spacing: 8
                                            Text {
                                                Layout.fillWidth: true
                                                text: repoRow.modelData.name
                                                textFormat: Text.PlainText
                                                elide: Text.ElideMiddle
                                                maximumLineCount: 1
                                                font.pixelSize: 12
                                                font.weight: Font.DemiBold
                                                color: Theme.textPrimary
                                            }
                                            Text {
                                                text: repoRow.modelData.durationText
                                                textFormat: Text.PlainText
                                                font.family: ThemeFont.monospaceFamily
                                                font.pixelSize: 12
                                                font.weight: Font.Bold
                                                color: Theme.textPrimary
                                            }
                                            Text {
                                                text: repoRow.modelData.countText
                                                textFormat: Text.PlainText
                                                font: ThemeFont.caption
                                                color: Theme.textTertiary
                                            }
                                        }
                                        Rectangle {
                                            id: track
                                            Layout.fillWidth: true
                                            Layout.preferredHeight: 6
                                            radius: 3
                                            color: Theme.withAlpha(Theme.surfaceAlt, 0.9)
                                            Rectangle {
                                                objectName: "repoBar"
                                                width: track.width * repoRow.modelData.fraction
                                                height: parent.height
                                                radius: 3
                                                color: Theme.withAlpha(Theme.accent, 0.75)
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        GlassCard {
                            id: dailyCard
                            Layout.fillWidth: true
                            ColumnLayout {
                                width: dailyCard.availableWidth
                                spacing: 14
                                SectionHeader { symbol: "chart.bar.fill"; title: qsTr("DAILY FOCUS") }
                                EmptyNote {
                                    visible: model.dailyLabels.length === 0
                                    text: qsTr("Daily work time will appear after focus intervals are imported.")
                                }
                                Text {
                                    visible: model.dailyLabels.length > 0
                                    text: qsTr("Hours")
                                    textFormat: Text.PlainText
                                    font: ThemeFont.caption
                                    color: Theme.textTertiary
                                }
                                VerticalBarChart {
                                    visible: model.dailyLabels.length > 0
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 220
                                    values: model.dailyHours
                                    xLabels: model.dailyLabels // qmllint disable type
                                    tooltipTitles: model.dailyLabels // qmllint disable type
                                    tooltipValues: model.dailyValueTexts // qmllint disable type
                                    gradientFill: true
                                    maxBarWidth: 40
                                    valueFormat: Charts.Hours
                                    accessibleName: qsTr("Daily focus")
                                }
                            }
                        }
                    }

                    GlassCard {
                        id: connectionCard
                        Layout.preferredWidth: 360
                        Layout.maximumWidth: 360
                        Layout.alignment: Qt.AlignTop
                        ColumnLayout {
                            width: connectionCard.availableWidth
                            spacing: 12
                            SectionHeader { symbol: "dot.radiowaves.left.and.right"; title: qsTr("CONNECTION") }
                            Repeater {
                                model: model.connectionRows
                                delegate: RowLayout {
                                    id: statRow
                                    required property var modelData
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Text {
                                        Layout.preferredWidth: 72
                                        Layout.alignment: Qt.AlignTop
                                        text: statRow.modelData.label
                                        textFormat: Text.PlainText
                                        font.family: ThemeFont.monospaceFamily
                                        font.pixelSize: 9
                                        font.weight: Font.Bold
                                        color: Theme.textTertiary
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: statRow.modelData.value
                                        textFormat: Text.PlainText
                                        wrapMode: Text.WrapAnywhere
                                        maximumLineCount: 2
                                        elide: Text.ElideMiddle
                                        font.family: ThemeFont.monospaceFamily
                                        font.pixelSize: 10
                                        font.weight: Font.Medium
                                        color: root.toneColor(statRow.modelData.tone)
                                    }
                                }
                            }
                            Text {
                                visible: model.statusMessage !== ""
                                Layout.fillWidth: true
                                text: model.statusMessage
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 4
                                elide: Text.ElideRight
                                font.family: ThemeFont.monospaceFamily
                                font.pixelSize: 10
                                font.weight: Font.Medium
                                color: Theme.textTertiary
                            }
                        }
                    }
                }
            }
        }
    }
}
