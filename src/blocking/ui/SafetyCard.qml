pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Blocking

// The last diagnostics report in one line (when it ran and how many checks
// passed), each check with its result below it (and the button its hint
// names), and the two screen-wide actions.
GlassCard {
    id: card

    property BlockingDiagnosticsPane pane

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
                    text: card.pane.summary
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
                onClicked: card.pane.runDiagnostics()
            }
            KitButton {
                objectName: "turnOffButton"
                Layout.alignment: Qt.AlignTop
                text: "Turn off all blocks"
                destructive: true
                enabled: !card.pane.isRunningBulkAction
                onClicked: card.pane.turnOffAllBlocks()
            }
        }

        Repeater {
            model: card.pane.checks

            RowLayout {
                id: safetyRow
                required property blockingCheckRow modelData
                Layout.fillWidth: true
                spacing: 8

                // Beside the middle of the check's text, and of its button.
                Text {
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: 110
                    text: safetyRow.modelData.result
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: safetyRow.modelData.tone === "danger" ? Theme.danger
                         : safetyRow.modelData.tone === "warning" ? Theme.warning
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
                // The button the check's hint names.
                KitButton {
                    objectName: "checkAction"
                    Layout.alignment: Qt.AlignVCenter
                    visible: safetyRow.modelData.actionTitle !== ""
                    text: safetyRow.modelData.actionTitle
                    enabled: !card.pane.isInstallingHelper
                    onClicked: card.pane.installHelper()
                }
            }
        }

        Text {
            objectName: "bulkActionStatus"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.pane.bulkActionStatus
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
    }
}
