import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// "CURRENT EXPORT": mode, formats, sections and range as they stand.
ColumnLayout {
    id: block

    required property ExportsViewModel viewModel

    spacing: 10

    Text {
        text: qsTr("CURRENT EXPORT")
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.textTertiary
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight + 20
        radius: 6
        color: Theme.withAlpha(Theme.surface, 0.82)
        border.width: 1
        border.color: Theme.border

        ColumnLayout {
            id: rows
            anchors.fill: parent
            anchors.margins: 10
            spacing: 0

            SummaryRow {
                objectName: "summaryMode"
                label: qsTr("Mode")
                rowSymbol: block.viewModel.modeSymbol
                value: block.viewModel.modeTitle
            }
            SummaryRule {}
            SummaryRow {
                objectName: "summaryFormats"
                label: qsTr("Formats")
                rowSymbol: block.viewModel.formatsSymbol
                value: block.viewModel.formatsSummary
            }
            SummaryRule {}
            SummaryRow {
                objectName: "summarySections"
                label: qsTr("Sections")
                rowSymbol: "checklist"
                value: block.viewModel.sectionCountText
            }
            SummaryRule {}
            SummaryRow {
                objectName: "summaryRange"
                label: qsTr("Range")
                rowSymbol: "calendar"
                // Two medium dates do not fit the sidebar on one line: the
                // end date goes under the start date.
                value: block.viewModel.dateRangeSummary.replace(" \u2013 ", " \u2013\n")
            }
        }
    }

    component SummaryRule: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 22
        implicitHeight: 1
        color: Theme.withAlpha(Theme.border, 0.75)
    }

    component SummaryRow: RowLayout {
        id: summaryRow
        property string label
        property string rowSymbol
        property string value

        Layout.fillWidth: true
        Layout.minimumHeight: 30
        Layout.preferredHeight: Math.max(30, valueText.implicitHeight + 12)
        spacing: 8

        Item {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 12
            SymbolIcon {
                anchors.centerIn: parent
                width: 12
                height: 12
                name: summaryRow.rowSymbol
                color: Theme.textTertiary
            }
        }
        Text {
            text: summaryRow.label
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.textTertiary
        }
        Text {
            id: valueText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: summaryRow.value
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.textSecondary
            elide: Text.ElideMiddle
        }
    }
}
