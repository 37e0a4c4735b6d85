import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Blocking

// The last diagnostics report in one line (when it ran and how many checks
// passed), each check with its result below it, and the two screen-wide
// actions.
GlassCard {
    id: card

    property BlockingScreenModel screenModel

    padding: 16

    ColumnLayout {
        width: card.availableWidth
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4

                Text {
                    text: "Safety"
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "diagnosticsSummary"
                    Layout.fillWidth: true
                    text: card.screenModel.diagnosticsSummary
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 14
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }

            KitButton {
                objectName: "diagnosticsButton"
                Layout.alignment: Qt.AlignTop
                text: "Run diagnostics"
                onClicked: card.screenModel.runDiagnostics()
            }
            KitButton {
                objectName: "turnOffButton"
                Layout.alignment: Qt.AlignTop
                text: "Turn off all blocks"
                destructive: true
                enabled: !card.screenModel.isRunningBulkAction
                onClicked: card.screenModel.turnOffAllBlocks()
            }
        }

        Repeater {
            model: card.screenModel.diagnosticsChecks

            RowLayout {
                id: safetyRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8

                Text {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 110
                    text: safetyRow.modelData.result
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: safetyRow.modelData.tone === "danger" ? Theme.danger
                         : modelData.tone === "warning" ? Theme.warning
                         : Theme.positive
                }
                Text {
                    Layout.fillWidth: true
                    text: safetyRow.modelData.text
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }

        Text {
            objectName: "bulkActionStatus"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.screenModel.bulkActionStatus
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
    }
}
