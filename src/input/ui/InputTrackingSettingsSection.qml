import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Input

// The Input Tracking pane of the settings: the switch, what this session
// lets kelvra capture, the two capture levels, retention, pause and
// deletion. Everything is a stored preference; the model reaches the live
// input services.
GlassCard {
    id: section

    required property ScreenContext context

    objectName: "inputTrackingSettings"

    InputTrackingSettingsModel {
        id: settings
        context: section.context
        onFullContentConfirmationPendingChanged: {
            if (fullContentConfirmationPending)
                fullContentDialog.open()
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.border
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.monospaceFamily
        font.pixelSize: 10
        font.weight: Font.Medium
    }

    component Tile: Rectangle {
        default property alias tileData: tileContent.data
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        implicitHeight: tileContent.implicitHeight + 20
        radius: 6
        color: Theme.withAlpha(Theme.surfaceAlt, 0.5)

        ColumnLayout {
            id: tileContent
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 6
        }
    }

    ColumnLayout {
        id: body
        width: section.availableWidth
        spacing: 14

        // Tiles at least 220 wide, side by side when two fit.
        readonly property int tileColumns: Math.max(1, Math.min(2, Math.floor((width + 10) / 230)))

        Text {
            text: Kit.numberedSectionTitle(10, "INPUT TRACKING (BETA)")
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.letterSpacing: 1.5
            color: Theme.textSecondary
        }

        Text {
            Layout.fillWidth: true
            text: "Optional capture of keystrokes and cursor events while kelvra is running. Configure each "
                  + "stream independently. All data stays on this computer."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            lineHeight: 1.2
            color: Theme.textPrimary
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: "Run input tracker"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Caption {
                    objectName: "statusSummary"
                    Layout.fillWidth: true
                    text: settings.statusSummary
                    wrapMode: Text.Wrap
                    color: settings.statusTone === InputTrackingSettingsModel.Positive ? Theme.positive
                         : settings.statusTone === InputTrackingSettingsModel.Warning ? Theme.warning
                         : Theme.textTertiary
                }
            }
            KitSwitch {
                objectName: "trackingSwitch"
                isOn: settings.trackingEnabled
                tint: Theme.positive
                accessibleName: "Run input tracker"
                onToggledTo: function(isOn) { settings.setTrackingEnabled(isOn) }
            }
        }

        // Capture settings while on; while off, what is stored keeps its
        // retention and can be deleted.
        ColumnLayout {
            objectName: "enabledSettings"
            Layout.fillWidth: true
            spacing: 14
            visible: settings.trackingEnabled || settings.hasStoredData

            Divider {}

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                visible: settings.trackingEnabled

                Text {
                    text: "PERMISSION"
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 9
                    font.weight: Font.Bold
                    font.letterSpacing: 1.5
                    color: Theme.textTertiary
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: captureRow.implicitHeight + 16
                    radius: 6
                    color: Theme.withAlpha(Theme.surfaceAlt, 0.5)

                    RowLayout {
                        id: captureRow
                        x: 10
                        y: 8
                        width: parent.width - 20
                        spacing: 10

                        SymbolIcon {
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            name: settings.captureGranted ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                            color: settings.captureGranted ? Theme.positive : Theme.warning
                            knockoutColor: Theme.surface
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                text: "Input capture"
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Theme.textPrimary
                            }
                            Caption {
                                objectName: "captureDetail"
                                Layout.fillWidth: true
                                text: settings.captureDetail
                                wrapMode: Text.Wrap
                                color: settings.captureGranted ? Theme.textTertiary : Theme.warning
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "typedTextRow"
                    Layout.fillWidth: true
                    implicitHeight: typedTextRow.implicitHeight + 16
                    radius: 6
                    color: Theme.withAlpha(Theme.surfaceAlt, 0.5)

                    RowLayout {
                        id: typedTextRow
                        x: 10
                        y: 8
                        width: parent.width - 20
                        spacing: 10

                        SymbolIcon {
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            Layout.alignment: Qt.AlignTop
                            name: settings.typedTextTone === InputTrackingSettingsModel.Positive
                                  ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                            color: settings.typedTextTone === InputTrackingSettingsModel.Positive ? Theme.positive
                                 : settings.typedTextTone === InputTrackingSettingsModel.Warning ? Theme.warning
                                 : Theme.textTertiary
                            knockoutColor: Theme.surface
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                text: "Password fields"
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Theme.textPrimary
                            }
                            Caption {
                                objectName: "typedTextDetail"
                                Layout.fillWidth: true
                                text: settings.typedTextDetail
                                wrapMode: Text.Wrap
                                color: settings.typedTextTone === InputTrackingSettingsModel.Warning ? Theme.warning
                                                                                                     : Theme.textTertiary
                            }
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    text: "Linux has no input-monitoring permission: on an X11 session any of your programs can "
                          + "listen to the keyboard and mouse, so kelvra records only the levels chosen here. On "
                          + "Wayland nothing is recorded; log in to an X11 session to record input."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.textTertiary
                }
            }

            Divider { visible: settings.trackingEnabled }

            GridLayout {
                Layout.fillWidth: true
                visible: settings.trackingEnabled
                columns: body.tileColumns
                columnSpacing: 10
                rowSpacing: 10

                Tile {
                    objectName: "keystrokeTile"
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: "Keystrokes"
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.textPrimary
                        }
                        KitPopUpPicker {
                            objectName: "keystrokePicker"
                            Layout.preferredWidth: 150
                            Layout.maximumWidth: 200
                            options: settings.keystrokeOptions
                            value: settings.keystrokeLevel
                            accessibleName: "Keystrokes"
                            onPicked: function(value) { settings.pickKeystrokeLevel(value) }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: settings.keystrokeDescription
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        lineHeight: 1.15
                        color: settings.keystrokeDescriptionWarns ? Theme.warning : Theme.textTertiary
                    }
                }

                Tile {
                    objectName: "cursorTile"
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: "Cursor"
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.textPrimary
                        }
                        KitPopUpPicker {
                            objectName: "cursorPicker"
                            Layout.preferredWidth: 150
                            Layout.maximumWidth: 200
                            options: settings.cursorOptions
                            value: settings.cursorLevel
                            accessibleName: "Cursor"
                            onPicked: function(value) { settings.pickCursorLevel(value) }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: settings.cursorDescription
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        lineHeight: 1.15
                        color: Theme.textTertiary
                    }
                }
            }

            Divider { visible: settings.trackingEnabled }

            Text {
                objectName: "storedDataNote"
                Layout.fillWidth: true
                visible: !settings.trackingEnabled
                text: "Capture is off. What was recorded is kept for the time below, then its raw events are "
                      + "pruned; aggregates stay until you delete them."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.textTertiary
            }

            GridLayout {
                Layout.fillWidth: true
                columns: body.tileColumns
                columnSpacing: 10
                rowSpacing: 10

                Tile {
                    objectName: "retentionTile"
                    Layout.minimumHeight: 112
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: "Keep raw events for"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.textPrimary
                        }
                        Text {
                            objectName: "retentionDays"
                            text: settings.retentionDays + " days"
                            textFormat: Text.PlainText
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.accent
                        }
                    }
                    KitSlider {
                        objectName: "retentionSlider"
                        Layout.fillWidth: true
                        from: 1
                        to: 30
                        stepSize: 1
                        value: settings.retentionDays
                        accessibleName: "Keep raw events for"
                        onMoved: function(value) { settings.setRetentionDays(value) }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Aggregates (top words, heatmap bins) are kept indefinitely. Raw mouse events use half "
                              + "this retention since they grow fastest."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Theme.textTertiary
                    }
                }

                Tile {
                    objectName: "pauseTile"
                    visible: settings.trackingEnabled
                    Layout.minimumHeight: 112
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: "Hotkey: Super+Alt+P pauses for 30 minutes"
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Theme.textPrimary
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                SymbolIcon {
                                    Layout.preferredWidth: 10
                                    Layout.preferredHeight: 10
                                    visible: settings.isPaused
                                    name: "pause.circle"
                                    color: Theme.warning
                                }
                                Caption {
                                    objectName: "pauseStatus"
                                    Layout.fillWidth: true
                                    text: settings.pauseStatus
                                    wrapMode: Text.Wrap
                                    color: settings.isPaused ? Theme.warning : Theme.textTertiary
                                }
                            }
                        }
                        SecondaryButton {
                            objectName: "pauseButton"
                            implicitHeight: 28
                            enabled: settings.canControl
                            text: settings.isPaused ? "Resume Now" : "Pause Now"
                            labelColor: settings.isPaused ? Theme.positive : Theme.textPrimary
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            onClicked: settings.isPaused ? settings.resumeNow() : settings.pauseNow()
                        }
                    }
                }
            }

            Divider {}

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                SecondaryButton {
                    objectName: "deleteButton"
                    implicitHeight: 28
                    enabled: settings.canControl && !settings.isDeleting
                    text: "Delete all input data"
                    symbol: "trash.fill"
                    labelColor: Theme.danger
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    onClicked: deleteDialog.open()
                }
                Text {
                    objectName: "deletionError"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: settings.deletionError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.danger
                }
            }
        }
    }

    KitConfirmationDialog {
        id: fullContentDialog
        objectName: "fullContentDialog"
        title: "Record actual keystrokes?"
        message: "Stores every character you type while kelvra is running. Treat the database like a password "
                 + "vault. Password fields reported by the accessibility bus, other programs' password prompts and "
                 + "the exclusion list are redacted, but not every field is. You can change this at any time."
        confirmText: "Enable Full Content"
        destructive: true
        onAccepted: settings.confirmFullContent()
        onRejected: settings.cancelFullContent()
    }

    KitConfirmationDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: "Delete all keystroke + mouse data?"
        message: "Removes every row from keystroke_events, mouse_events, typed_words, and cursor_heatmap_bins. "
                 + "Cannot be undone."
        confirmText: "Delete"
        destructive: true
        onAccepted: settings.deleteAllData()
    }
}
