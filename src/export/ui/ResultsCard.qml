import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// The outcome of the last run, under whichever pane is selected: what was
// written or delivered (with "Show" for local files), a cancelled run in a
// neutral tone, or the failure banner.
ExportCard {
    id: card

    required property ExportsViewModel viewModel
    readonly property ExportRunPane runPane: viewModel.runPane
    readonly property ExportRunController run: viewModel.run

    spacing: 12

    RowLayout {
        objectName: "successRow"
        Layout.fillWidth: true
        visible: card.runPane.showSuccessRow
        spacing: 12
        SymbolIcon {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            name: "checkmark.circle.fill"
            color: Theme.positive
            knockoutColor: Theme.surface
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "resultsTitle"
                Layout.fillWidth: true
                text: card.runPane.resultsTitle
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            Text {
                objectName: "resultsSubtitle"
                Layout.fillWidth: true
                text: card.runPane.resultsSubtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
            Text {
                Layout.fillWidth: true
                visible: text !== ""
                text: card.runPane.resultsEndpoint
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
        Button {
            id: show
            objectName: "showFiles"
            visible: card.runPane.canShowFiles
            text: qsTr("Show")
            leftPadding: 12
            rightPadding: 12
            topPadding: 6
            bottomPadding: 6
            opacity: down ? 0.76 : 1
            onClicked: card.runPane.showExportedFiles()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Show in the file manager")
            background: Rectangle {
                radius: 6
                color: Theme.surface
                border.width: 1
                border.color: Theme.border
            }
            contentItem: Row {
                spacing: 4
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    name: "folder"
                    color: Theme.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: show.text
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
            }
        }
    }

    RowLayout {
        objectName: "cancelledRow"
        Layout.fillWidth: true
        visible: card.run !== null && card.run.wasCancelled
        spacing: 12
        SymbolIcon {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            name: "xmark.circle.fill"
            color: Theme.textTertiary
            knockoutColor: Theme.surface
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Export cancelled")
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 14
            font.weight: Font.Bold
            color: Theme.textSecondary
        }
    }

    RowLayout {
        objectName: "failureBanner"
        Layout.fillWidth: true
        visible: card.run !== null && card.run.showError
        spacing: 12
        SymbolIcon {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            name: "exclamationmark.triangle.fill"
            color: Theme.danger
            knockoutColor: Theme.surface
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: qsTr("Export Failed")
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            Text {
                objectName: "failureMessage"
                Layout.fillWidth: true
                text: card.run ? card.run.errorMessage : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: ThemeFont.body.family
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
        AbstractButton {
            objectName: "dismissFailure"
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            onClicked: card.run.dismissError()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Dismiss")
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    name: "xmark"
                    color: Theme.textTertiary
                }
            }
        }
    }
}
