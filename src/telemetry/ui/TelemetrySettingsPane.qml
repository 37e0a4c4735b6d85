pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Telemetry

// A list from C++ reaches JavaScript as an array; Qt 6.4's qmllint does not know
// the array methods (map, slice) on it.

// The settings window's Paddox Telemetry pane: switch the import on or off,
// see the events file and the import, copy the bridge command, open the
// dashboard.
ColumnLayout {
    id: root

    required property ScreenContext context

    spacing: 12

    TelemetrySettingsModel {
        id: model
        context: root.context
    }

    // The settings window calls this each time the pane appears.
    function refreshStatus() {
        model.refreshStatus()
    }

    function toneColor(tone) {
        return tone === "positive" ? Theme.positive : tone === "warning" ? Theme.warning : Theme.textTertiary
    }

    component StatusRow: RowLayout {
        property string label
        property string value
        property string tone
        Layout.fillWidth: true
        spacing: 8
        Text {
            Layout.preferredWidth: 72
            Layout.alignment: Qt.AlignTop
            text: parent.label
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 9
            font.weight: Font.Bold
            color: Theme.textTertiary
        }
        TextEdit {
            Layout.fillWidth: true
            text: parent.value
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            color: root.toneColor(parent.tone)
            selectionColor: Theme.accentMuted
        }
    }

    Text {
        text: Kit.numberedSectionTitle(10, "PADDOX TELEMETRY")
        textFormat: Text.PlainText
        font.family: ThemeFont.sectionTitle.family
        font.pixelSize: ThemeFont.sectionTitle.pixelSize
        font.weight: ThemeFont.sectionTitle.weight
        font.letterSpacing: 1.5
        color: Theme.textSecondary
    }

    Text {
        Layout.fillWidth: true
        text: qsTr("Track Paddox coding work in kelvra. Data stays on this computer and may include repo paths, model names, tool names, agent status, and token estimates. Raw transcript text is not imported by the default Paddox bridge config.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: 1.2
        font: ThemeFont.body
        color: Theme.textPrimary
    }

    // The switch.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: enableRow.implicitHeight + 20
        radius: 8
        color: Theme.withAlpha(Theme.surface, 0.5)
        border.width: 1
        border.color: model.enabled ? Theme.withAlpha(Theme.accent, 0.3) : Theme.withAlpha(Theme.warning, 0.35)
        RowLayout {
            id: enableRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12
            SymbolIcon {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                name: "dot.radiowaves.left.and.right"
                color: model.enabled ? Theme.positive : Theme.warning
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: qsTr("Paddox work tracking")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "stateLine"
                    Layout.fillWidth: true
                    text: model.stateLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: model.enabled ? Theme.positive : Theme.warning
                }
            }
            KitSwitch {
                accessibleName: qsTr("Paddox work tracking")
                tint: Theme.positive
                isOn: model.enabled
                onToggledTo: isOn => model.setTelemetryEnabled(isOn)
            }
        }
    }

    // The status.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: statusColumn.implicitHeight + 20
        radius: 6
        color: Theme.withAlpha(Theme.neutralSurface, 0.6)
        border.width: 1
        border.color: Theme.withAlpha(Theme.border, 0.3)
        ColumnLayout {
            id: statusColumn
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 6
            Text {
                text: qsTr("STATUS")
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 9
                font.weight: Font.Bold
                font.letterSpacing: 1.5
                color: Theme.textTertiary
            }
            Text {
                visible: !model.hasStatus
                text: qsTr("Loading Paddox telemetry status…")
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
            ColumnLayout {
                visible: model.hasStatus
                Layout.fillWidth: true
                spacing: 4
                StatusRow {
                    label: model.statusRows.length > 0 ? model.statusRows[0].label : ""
                    value: model.statusRows.length > 0 ? model.statusRows[0].value : ""
                    tone: model.statusRows.length > 0 ? model.statusRows[0].tone : ""
                }
                // The bridge: the command to run in Paddox, never run here.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        Layout.preferredWidth: 72
                        Layout.alignment: Qt.AlignTop
                        text: qsTr("BRIDGE")
                        textFormat: Text.PlainText
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 9
                        font.weight: Font.Bold
                        color: Theme.textTertiary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            TextEdit {
                                objectName: "bridgeCommand"
                                Layout.fillWidth: true
                                text: model.bridgeCommand
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                font.family: ThemeFont.monospaceFamily
                                font.pixelSize: 10
                                font.weight: Font.Medium
                                color: Theme.textSecondary
                                selectionColor: Theme.accentMuted
                            }
                            KitCopyButton {
                                textToCopy: model.bridgeCommand
                                copier: root.context
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("Run this in Paddox to start its telemetry bridge.")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 10
                            color: Theme.textTertiary
                        }
                    }
                }
                Repeater {
                    model: model.statusRows.slice(1) // qmllint disable type
                    delegate: StatusRow {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                        tone: modelData.tone
                    }
                }
                Rectangle {
                    visible: model.repoRows.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Layout.bottomMargin: 2
                    Layout.preferredHeight: 1
                    color: Theme.withAlpha(Theme.border, 0.4)
                }
                Repeater {
                    model: model.repoRows
                    delegate: StatusRow {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                        tone: modelData.tone
                    }
                }
            }
            TextEdit {
                visible: model.statusMessage !== ""
                Layout.fillWidth: true
                text: model.statusMessage
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: model.statusMessageIsError ? Theme.danger : Theme.textTertiary
                selectionColor: Theme.accentMuted
            }
        }
    }

    // The way to the dashboard.
    RowLayout {
        visible: model.enabled
        Layout.fillWidth: true
        spacing: 8
        SymbolIcon {
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            name: "arrow.triangle.2.circlepath"
            color: Theme.textTertiary
        }
        Text {
            text: model.syncText
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.textTertiary
        }
        Item { Layout.fillWidth: true }
        SecondaryButton {
            text: qsTr("Open Paddox dashboard")
            onClicked: model.openDashboard()
        }
    }
}
