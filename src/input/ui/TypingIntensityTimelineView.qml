import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Input

// QStringList and QList<QString> are one type; Qt 6.4's qmllint tells them apart.

// Keystrokes per minute (a range of up to a day) or per hour, as bars.
GlassCard {
    id: card

    required property ScreenContext context

    objectName: "typingIntensityCard"

    TypingIntensityModel {
        id: intensity
        context: card.context
    }

    ColumnLayout {
        width: card.availableWidth
        spacing: 12

        RowLayout {
            spacing: 12

            Text {
                text: "TYPING INTENSITY"
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
                color: Theme.textSecondary
            }
            KitBusyIndicator {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                running: intensity.isLoading && intensity.hasResult && !intensity.isRefreshing
                visible: running
            }
        }

        Text {
            objectName: "subtitle"
            Layout.fillWidth: true
            text: intensity.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.textSecondary
        }

        Item {
            id: area
            Layout.fillWidth: true
            Layout.preferredHeight: 280

            readonly property string shown: intensity.isLoading && !intensity.hasResult ? "loading"
                                          : intensity.errorMessage !== "" ? "error"
                                          : intensity.hasPoints ? "chart" : "empty"

            KitBusyIndicator {
                anchors.centerIn: parent
                running: area.shown === "loading"
                visible: running
            }

            Text {
                anchors.centerIn: parent
                width: Math.min(parent.width, implicitWidth)
                visible: area.shown === "error"
                text: intensity.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.warning
            }

            Text {
                anchors.centerIn: parent
                visible: area.shown === "empty"
                text: "No keystroke data yet."
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.textTertiary
            }

            Item {
                objectName: "chart"
                anchors.fill: parent
                visible: area.shown === "chart"

                Accessible.role: Accessible.Chart
                Accessible.name: "Typing intensity"
                Accessible.description: intensity.chartDescription

                ChartValueAxis {
                    anchors.fill: parent
                    ticks: bars.ticks
                    vertical: true
                    plotRect: bars.plotRect
                    font: ThemeFont.caption
                }

                IntensityBarChart {
                    id: bars
                    objectName: "bars"
                    anchors.fill: parent
                    series: intensity.series
                    color: Theme.accent
                    axisFont: ThemeFont.caption
                    bottomReserve: dates.implicitHeight + 6
                }

                DateAxis {
                    id: dates
                    width: parent.width
                    y: bars.plotRect.y + bars.plotRect.height + 6
                    labels: intensity.axisLabels // qmllint disable type
                    slots: Charts.Values
                    values: intensity.axisValues
                    domainMin: intensity.domainStart
                    domainMax: intensity.domainEnd
                    plotX: bars.plotRect.x
                    plotWidth: bars.plotRect.width
                }
            }
        }
    }
}
