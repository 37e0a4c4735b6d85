import QtQuick
import Kelvra.Kit
import Kelvra.WebHistory

// QStringList and QList<QString> are one type; Qt 6.4's qmllint tells them apart.

// The Activity tab: visits per day of the period and per hour of the day.
Column {
    id: activity

    property WebHistoryViewModel viewModel

    spacing: 16

    GlassCard {
        width: activity.width

        Column {
            width: parent.width
            spacing: 12

            CardHeading { text: "DAILY VISITS" }

            VerticalBarChart {
                objectName: "dailyChart"
                visible: activity.viewModel.hasDailyCounts
                width: parent.width
                height: 200
                values: activity.viewModel.dailyValues
                xLabels: activity.viewModel.dailyLabels // qmllint disable type
                xLabelStride: activity.viewModel.dailyLabelStride
                maxBarWidth: 48
                valueFormat: Charts.Count
                barRadius: 0
                dimmedOpacity: 1
                accessibleName: "Daily visits"
            }

            EmptyCardText {
                visible: !activity.viewModel.hasDailyCounts
                width: parent.width
                text: "NO DATA FOR THIS PERIOD."
            }
        }
    }

    GlassCard {
        width: activity.width

        Column {
            width: parent.width
            spacing: 12

            CardHeading { text: "HOURLY DISTRIBUTION" }

            VerticalBarChart {
                objectName: "hourlyChart"
                visible: activity.viewModel.hasHourlyVisits
                width: parent.width
                height: 180
                values: activity.viewModel.hourlyValues
                positions: activity.viewModel.hourlyPositions
                opacities: activity.viewModel.hourlyOpacities
                hourMarks: activity.viewModel.hourMarks
                valueFormat: Charts.Count
                barRadius: 0
                dimmedOpacity: 1
                accessibleName: "Hourly distribution"
            }

            EmptyCardText {
                visible: !activity.viewModel.hasHourlyVisits
                width: parent.width
                text: "NO DATA FOR THIS PERIOD."
            }
        }
    }
}
