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
                // Rows zipped here until the view model hands them.
                bars: {
                    const labels = activity.viewModel.dailyLabels
                    return Charts.bars(activity.viewModel.dailyValues.map((count, i) => ({ value: count, name: labels[i] })))
                }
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
                bars: {
                    const positions = activity.viewModel.hourlyPositions
                    const opacities = activity.viewModel.hourlyOpacities
                    return Charts.bars(activity.viewModel.hourlyValues.map((count, i) => ({
                        value: count, position: positions[i], opacity: opacities[i]
                    })))
                }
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
