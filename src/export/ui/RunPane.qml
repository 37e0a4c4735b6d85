import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// What the next export will do, and its progress while it runs, with Cancel.
ExportCard {
    id: pane

    required property ExportsViewModel viewModel
    readonly property ExportRunPane runPane: viewModel.runPane
    readonly property ExportRunController run: viewModel.run
    readonly property bool exporting: run !== null && run.isExporting

    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            name: pane.exporting ? "arrow.triangle.2.circlepath" : "info.circle"
            color: pane.exporting ? Theme.accent : Theme.textTertiary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "runTitle"
                Layout.fillWidth: true
                text: pane.runPane.runStatusTitle
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                objectName: "runSummary"
                Layout.fillWidth: true
                text: pane.runPane.runSummary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
        Rectangle {
            objectName: "formatsChip"
            Layout.alignment: Qt.AlignTop
            implicitWidth: chipText.implicitWidth + 20
            implicitHeight: chipText.implicitHeight + 12
            radius: 6
            color: Theme.neutralSurface
            Text {
                id: chipText
                anchors.centerIn: parent
                text: pane.viewModel.formatsSummary
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.textSecondary
            }
        }
    }

    Text {
        objectName: "runHint"
        Layout.fillWidth: true
        visible: !pane.exporting
        text: pane.runPane.runHint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: ThemeFont.body.family
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Theme.textTertiary
    }

    RowLayout {
        Layout.fillWidth: true
        visible: pane.exporting
        spacing: 12
        ProgressBar {
            id: bar
            objectName: "runProgress"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: pane.run ? pane.run.progressFraction : 0
            background: Rectangle {
                implicitHeight: 6
                radius: 3
                color: Theme.neutralSurface
            }
            contentItem: Item {
                implicitHeight: 6
                Rectangle {
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 3
                    color: Theme.accent
                }
            }
        }
        SecondaryButton {
            objectName: "runCancel"
            implicitHeight: 28
            font.pixelSize: 12
            text: pane.run && pane.run.isCancelling ? qsTr("Cancelling…") : qsTr("Cancel")
            enabled: pane.run !== null && !pane.run.isCancelling
            onClicked: pane.viewModel.cancelExport()
        }
    }

    Text {
        objectName: "runProgressText"
        Layout.fillWidth: true
        visible: pane.exporting
        text: pane.run ? pane.run.progressStatusText : ""
        textFormat: Text.PlainText
        font.family: ThemeFont.monospaceFamily
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Theme.textTertiary
    }
}
