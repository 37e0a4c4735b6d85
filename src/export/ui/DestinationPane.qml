pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Export

// Where exports go (a local folder, or the external API form) and how files
// are named. The folder is chosen through the desktop's dialog or typed.
ExportCard {
    id: pane

    required property ExportsViewModel viewModel
    readonly property ExportDestinationPane destination: viewModel.destination
    required property ScreenContext context

    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        SectionTitle {
            Layout.fillWidth: true
            text: qsTr("Destination")
        }
        KitSegmentedPicker {
            objectName: "deliveryKindPicker"
            Layout.preferredWidth: 260
            options: ["localFolder", "externalAPI"]
            value: pane.destination.deliveryKind
            titleFor: function(option) { return option === "localFolder" ? qsTr("Local Folder") : qsTr("External API") }
            symbolFor: function(option) { return option === "localFolder" ? "folder" : "network" }
            accessibleName: qsTr("Destination")
            onPicked: function(value) { pane.destination.deliveryKind = value }
        }
    }

    RowLayout {
        objectName: "localFolderSection"
        Layout.fillWidth: true
        visible: pane.destination.deliveryKind === "localFolder"
        spacing: 12

        SymbolIcon {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            name: "folder"
            color: Theme.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "folderName"
                Layout.fillWidth: true
                text: pane.destination.folderName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: ThemeFont.body.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            // The folder also takes a typed path ("~" for home): a desktop
            // without a working folder dialog still exports anywhere.
            KitTextField {
                id: folderPathField
                objectName: "folderPath"
                Layout.fillWidth: true
                text: pane.destination.folderPath
                placeholderText: qsTr("Folder path")
                accessibleName: qsTr("Export folder path")
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 11
                font.weight: Font.Medium
                errorText: pane.destination.folderError
                onEditingFinished: {
                    if (text !== pane.destination.folderPath || pane.destination.folderError !== "")
                        pane.destination.submitTypedFolder(text)
                }
                // Follows the model when the folder changes elsewhere (chooser, reset).
                Connections {
                    target: pane.destination
                    function onDeliveryChanged() {
                        if (!folderPathField.field.activeFocus && pane.destination.folderError === "")
                            folderPathField.text = pane.destination.folderPath
                    }
                }
            }
        }
        AbstractButton {
            id: resetFolder
            objectName: "resetFolder"
            visible: pane.destination.hasChosenFolder
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            hoverEnabled: true
            onClicked: pane.destination.resetExportDirectory()
            Accessible.role: Accessible.Button
            Accessible.name: pane.destination.resetFolderTooltip
            KitToolTip {
                visible: resetFolder.hovered
                text: pane.destination.resetFolderTooltip
            }
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    name: "xmark.circle.fill"
                    color: Theme.textTertiary
                    knockoutColor: Theme.surface
                }
            }
        }
        SecondaryButton {
            objectName: "chooseFolder"
            implicitHeight: 30
            text: qsTr("Choose…")
            font.pixelSize: 13
            onClicked: folderPicker.open()
        }

        FolderPicker {
            id: folderPicker
            context: pane.context
            title: qsTr("Choose Export Folder")
            currentFolder: pane.destination.chooserStartFolder
            onChosen: function(path) { pane.destination.setExportDirectory(path) }
            onFailed: function(message) { pane.destination.reportFolderProblem(message) }
        }
    }

    ExternalApiForm {
        objectName: "externalAPISection"
        Layout.fillWidth: true
        visible: pane.destination.deliveryKind === "externalAPI"
        viewModel: pane.viewModel
    }

    Rectangle {
        objectName: "sensitiveDataWarning"
        Layout.fillWidth: true
        visible: pane.destination.showSensitiveWarning
        implicitHeight: warningRow.implicitHeight + 20
        radius: 8
        color: Theme.withAlpha(Theme.warning, 0.08)
        RowLayout {
            id: warningRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            SymbolIcon {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 13
                Layout.preferredHeight: 13
                name: "exclamationmark.triangle.fill"
                color: Theme.warning
                knockoutColor: Theme.surface
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("This export includes web history or input-tracking data. External API delivery sends that data off-device to the configured endpoint.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.warning
                opacity: 0.95
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.withAlpha(Theme.border, 0.3)
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10

        SmallCaption { text: qsTr("File Names") }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            FilenameField {
                objectName: "manualTemplate"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: qsTr("Manual exports")
                placeholder: "kelvra-export"
                committed: pane.destination.exportFilenameTemplate
                suffix: pane.destination.manualFilenameSuffix
                onCommit: function(text) { pane.destination.commitExportFilenameTemplate(text) }
            }
            FilenameField {
                objectName: "autoTemplate"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: qsTr("Live auto-export")
                placeholder: "screen-time-auto"
                committed: pane.destination.autoExportFilenameTemplate
                suffix: pane.destination.autoFilenameSuffix
                onCommit: function(text) { pane.destination.commitAutoExportFilenameTemplate(text) }
            }
        }
    }

    // A template field: it commits when editing finishes (Enter, focus
    // loss); the preview follows every keystroke.
    component FilenameField: ColumnLayout {
        id: fileField
        property string title
        property string placeholder
        property string committed
        property string suffix
        signal commit(string text)
        spacing: 5

        SmallCaption { text: fileField.title }
        KitTextField {
            id: input
            objectName: "field"
            Layout.fillWidth: true
            text: fileField.committed
            placeholderText: fileField.placeholder
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            onEditingFinished: fileField.commit(text)
        }
        Text {
            objectName: "preview"
            Layout.fillWidth: true
            text: qsTr("Preview: %1").arg(pane.destination.sanitizedFilename(input.text, fileField.placeholder) + fileField.suffix)
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 9
            font.weight: Font.Medium
            color: Theme.textTertiary
        }
    }
}
