import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// The projects screen's column: the ring of the eight largest categories
// with its legend, and the stats. Always the whole load, whatever the search.
Column {
    id: panel

    // A KelvraProjectsViewModel.
    property var viewModel: null

    spacing: 16

    component StatRow: RowLayout {
        property string label
        property string value
        width: parent ? parent.width : 0
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: Theme.textTertiary
        }
        Item { Layout.fillWidth: true }
        Text {
            Layout.maximumWidth: 180
            text: parent.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }
    }

    GlassCard {
        objectName: "distributionCard"
        width: panel.width
        Column {
            width: parent.width
            spacing: 12
            PanelCardTitle { text: "DISTRIBUTION" }
            DonutChart {
                objectName: "distributionChart"
                visible: panel.viewModel.hasGroups
                width: parent.width
                accessibleName: "Distribution"
                ringSize: 160
                ringFraction: 0.5
                legendPlacement: "below"
                spacing: 12
                legendFont: Qt.font({ family: ThemeFont.body.family, pixelSize: 10, weight: Font.Medium })
                legendValueFont: ThemeFont.caption
                slices: panel.viewModel.distribution
            }
            Text {
                objectName: "noData"
                visible: !panel.viewModel.hasGroups
                text: "No data"
                textFormat: Text.PlainText
                font: ThemeFont.body
                color: Theme.textTertiary
            }
        }
    }

    GlassCard {
        objectName: "statsCard"
        width: panel.width
        Column {
            width: parent.width
            spacing: 8
            PanelCardTitle { text: "STATS" }
            StatRow { label: "Categories"; value: panel.viewModel.categoriesText }
            StatRow { label: "Total Apps"; value: panel.viewModel.totalAppsText }
            StatRow { label: "Total Time"; value: panel.viewModel.totalTimeText }
            StatRow {
                objectName: "topProject"
                visible: panel.viewModel.topProject !== ""
                label: "Top Project"
                value: panel.viewModel.topProject
            }
        }
    }
}
