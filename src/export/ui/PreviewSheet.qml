pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// "Export Preview": the files an export would write, each as a card with
// its name, format, size, a Copy button and its text (read-only, selectable,
// plain). Loading, failure and an empty preview each have their own state.
ExportSheet {
    id: sheet

    required property ExportsViewModel viewModel
    readonly property ExportPreviewModel preview: viewModel.preview
    // Anything with copyToClipboard(text); the screen context.
    property var copier: null

    objectName: "previewSheet"
    sheetWidth: 860
    sheetHeight: 640
    shown: preview.showPreview
    onDismissed: preview.showPreview = false

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            spacing: 12

            SymbolIcon {
                Layout.preferredWidth: 15
                Layout.preferredHeight: 15
                name: "eye"
                color: Theme.textPrimary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: qsTr("Export Preview")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "previewSubtitle"
                    Layout.fillWidth: true
                    text: sheet.preview.previewSubtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: ThemeFont.body.family
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }
            Button {
                id: refresh
                objectName: "previewRefresh"
                text: qsTr("Refresh")
                enabled: !sheet.preview.isLoadingPreview
                leftPadding: 10
                rightPadding: 10
                topPadding: 5
                bottomPadding: 5
                opacity: down ? 0.76 : (enabled ? 1 : 0.45)
                onClicked: sheet.preview.buildPreview()
                Accessible.role: Accessible.Button
                Accessible.name: text
                background: Rectangle {
                    radius: 6
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border
                }
                contentItem: ActionLabel {
                    labelSymbol: "arrow.clockwise"
                    label: refresh.text
                    spacing: 5
                }
            }
            ExportProminentButton {
                objectName: "previewDone"
                text: qsTr("Done")
                onClicked: sheet.preview.showPreview = false
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.border
        }

        // The four states, in the order they are tested.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "previewLoading"
                anchors.centerIn: parent
                visible: sheet.preview.isLoadingPreview
                spacing: 10
                KitBusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                    implicitWidth: 18
                    implicitHeight: 18
                }
                Text {
                    text: qsTr("Preparing export preview…")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }

            ColumnLayout {
                objectName: "previewFailed"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                visible: !sheet.preview.isLoadingPreview && sheet.preview.hasPreviewError
                spacing: 12
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    name: "exclamationmark.triangle.fill"
                    color: Theme.warning
                    knockoutColor: Theme.background
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Preview Failed")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "previewErrorMessage"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: sheet.preview.previewErrorMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
                ExportProminentButton {
                    objectName: "previewTryAgain"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Try Again")
                    onClicked: sheet.preview.buildPreview()
                }
            }

            ColumnLayout {
                objectName: "previewEmpty"
                anchors.centerIn: parent
                visible: !sheet.preview.isLoadingPreview && !sheet.preview.hasPreviewError
                         && sheet.preview.previewFiles.length === 0
                spacing: 10
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    name: "doc.text.magnifyingglass"
                    color: Theme.textTertiary
                }
                Text {
                    text: qsTr("No preview data available")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }

            ScrollView {
                id: files
                objectName: "previewFiles"
                anchors.fill: parent
                visible: !sheet.preview.isLoadingPreview && !sheet.preview.hasPreviewError
                         && sheet.preview.previewFiles.length > 0
                contentWidth: availableWidth
                clip: true

                ColumnLayout {
                    x: 18
                    width: files.availableWidth - 36
                    spacing: 14

                    Item { Layout.preferredHeight: 4 }

                    Text {
                        objectName: "previewSummary"
                        text: sheet.preview.previewSummaryLine
                        textFormat: Text.PlainText
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.textSecondary
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        visible: sheet.preview.previewWarnings.length > 0
                        implicitHeight: warnings.implicitHeight + 24
                        radius: 6
                        color: Theme.withAlpha(Theme.warningMuted, 0.72)
                        ColumnLayout {
                            id: warnings
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 6
                            Text {
                                text: qsTr("Warnings")
                                textFormat: Text.PlainText
                                font.family: ThemeFont.body.family
                                font.pixelSize: 11
                                font.weight: Font.Bold
                                color: Theme.textPrimary
                            }
                            Repeater {
                                model: sheet.preview.previewWarnings
                                delegate: Text {
                                    required property string modelData
                                    Layout.fillWidth: true
                                    text: "\u2022 " + modelData
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.family: ThemeFont.body.family
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                    color: Theme.textPrimary
                                }
                            }
                        }
                    }

                    Repeater {
                        model: sheet.preview.previewFiles
                        delegate: PreviewFileCard {
                            required property var modelData
                            Layout.fillWidth: true
                            file: modelData
                            fileSymbol: sheet.preview.previewFileSymbol
                            copied: sheet.preview.copiedPreviewFileID === modelData.id
                            onCopy: sheet.preview.copyPreviewFile(modelData.id)
                        }
                    }

                    Item { Layout.preferredHeight: 4 }
                }
            }
        }
    }

    component ActionLabel: Row {
        id: actionLabel
        property string labelSymbol
        property string label
        property color labelColor: Theme.textPrimary
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: actionLabel.labelSymbol
            color: actionLabel.labelColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: actionLabel.label
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: actionLabel.labelColor
        }
    }
}
