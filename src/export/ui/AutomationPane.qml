import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// The live auto-export switch and the one daily schedule: save, run now,
// switch, remove, and how its last run went.
ExportCard {
    id: pane

    required property ExportsViewModel viewModel
    readonly property ExportAutomationPane automation: viewModel.automation

    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        SectionTitle {
            Layout.fillWidth: true
            text: qsTr("Automation")
        }
        KitSwitch {
            objectName: "scheduleSwitch"
            visible: pane.automation.hasSchedule
            isOn: pane.automation.scheduleEnabled
            accessibleName: qsTr("Scheduled export")
            onToggledTo: function(isOn) { pane.automation.setScheduleEnabled(isOn) }
        }
    }

    Text {
        objectName: "automationNote"
        Layout.fillWidth: true
        text: pane.automation.automationNote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: ThemeFont.body.family
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.textTertiary
    }

    Rectangle {
        objectName: "liveAutoExportCard"
        Layout.fillWidth: true
        implicitHeight: liveColumn.implicitHeight + 24
        radius: 10
        color: Theme.withAlpha(Theme.surfaceAlt, 0.6)
        border.width: 1
        border.color: Theme.withAlpha(Theme.textTertiary, 0.16)

        ColumnLayout {
            id: liveColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            // Plain geometry: the state line wraps in what the switch leaves.
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(liveTexts.implicitHeight, liveSwitch.implicitHeight)
                SymbolIcon {
                    objectName: "liveSymbol"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: pane.automation.liveAutoExportEnabled ? "arrow.triangle.2.circlepath.circle.fill" : "pause.circle"
                    color: pane.automation.liveAutoExportEnabled ? Theme.accent : Theme.textTertiary
                    knockoutColor: Theme.surfaceAlt
                }
                Column {
                    id: liveTexts
                    x: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - liveSwitch.width - 10
                    spacing: 2
                    Text {
                        width: parent.width
                        text: qsTr("Live Auto-Export")
                        textFormat: Text.PlainText
                        font.family: ThemeFont.body.family
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: Theme.textPrimary
                    }
                    Text {
                        objectName: "liveState"
                        width: parent.width
                        text: pane.automation.liveAutoExportStateText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: ThemeFont.body.family
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: Theme.textTertiary
                    }
                }
                KitSwitch {
                    id: liveSwitch
                    objectName: "liveSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    isOn: pane.automation.liveAutoExportEnabled
                    accessibleName: qsTr("Live Auto-Export")
                    onToggledTo: function(isOn) { pane.automation.setLiveAutoExportEnabled(isOn) }
                }
            }

            RowLayout {
                objectName: "liveStatusLine"
                Layout.fillWidth: true
                visible: pane.automation.liveAutoExportEnabled
                spacing: 6
                SymbolIcon {
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    name: "info.circle"
                    color: Theme.textTertiary
                }
                Text {
                    Layout.fillWidth: true
                    text: pane.automation.liveAutoExportStatusLine
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                }
            }

            RowLayout {
                objectName: "rawInputWarning"
                Layout.fillWidth: true
                visible: pane.automation.showRawInputWarning
                spacing: 6
                SymbolIcon {
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    name: "exclamationmark.triangle.fill"
                    color: Theme.warning
                    knockoutColor: Theme.surfaceAlt
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Extensive auto-exports can include raw input event rows and may create large files.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: ThemeFont.body.family
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Theme.warning
                }
            }
        }
    }

    RowLayout {
        spacing: 16
        ColumnLayout {
            spacing: 4
            SmallCaption { text: qsTr("Time") }
            KitTimePicker {
                objectName: "scheduleTime"
                hour: pane.automation.scheduleHourValue
                minute: pane.automation.scheduleMinuteValue
                accessibleName: qsTr("Schedule time")
                onPicked: function(hour, minute) { pane.automation.setScheduleTime(hour, minute) }
            }
        }
        ColumnLayout {
            spacing: 4
            SmallCaption { text: qsTr("Date Range") }
            KitPopUpPicker {
                objectName: "scheduleRange"
                implicitWidth: 150
                options: pane.automation.scheduleRangeOptions
                value: pane.automation.scheduleRangeValue
                accessibleName: qsTr("Date range")
                onPicked: function(value) { pane.automation.setScheduleRangeRaw(value) }
            }
        }
    }

    ColumnLayout {
        objectName: "scheduleStatus"
        Layout.fillWidth: true
        visible: pane.automation.hasSchedule
        spacing: 4
        Rectangle {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            implicitHeight: 1
            color: Theme.withAlpha(Theme.border, 0.3)
        }
        RowLayout {
            spacing: 6
            SymbolIcon {
                Layout.preferredWidth: 11
                Layout.preferredHeight: 11
                name: "clock.badge.checkmark"
                color: Theme.accent
            }
            Text {
                objectName: "scheduleDescription"
                text: pane.automation.scheduleDescriptionLine
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.textSecondary
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            SymbolIcon {
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
                visible: pane.automation.hasLastRun
                name: pane.automation.lastRunSucceeded ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                color: pane.automation.lastRunSucceeded ? Theme.positive : Theme.warning
                knockoutColor: Theme.surface
            }
            Text {
                objectName: "lastRun"
                Layout.fillWidth: true
                text: pane.automation.lastRunText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: ThemeFont.body.family
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        AbstractButton {
            id: scheduleButton
            objectName: "scheduleButton"
            text: pane.automation.scheduleButtonTitle
            leftPadding: 14
            rightPadding: 14
            topPadding: 7
            bottomPadding: 7
            enabled: !pane.viewModel.destination.isSecretBusy
            opacity: down ? 0.76 : (enabled ? 1 : 0.45)
            onClicked: pane.automation.saveSchedule()
            Accessible.role: Accessible.Button
            Accessible.name: text
            background: Rectangle {
                radius: 8
                color: Theme.accent
            }
            contentItem: Text {
                text: scheduleButton.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.activeButtonText
            }
        }

        AbstractButton {
            id: runNow
            objectName: "runNowButton"
            visible: pane.automation.hasSchedule
            enabled: !pane.automation.isRunningScheduleNow
            text: qsTr("Run Now")
            leftPadding: 12
            rightPadding: 12
            topPadding: 7
            bottomPadding: 7
            opacity: down ? 0.76 : (enabled ? 1 : 0.6)
            onClicked: pane.automation.runScheduleNow()
            Accessible.role: Accessible.Button
            Accessible.name: text
            background: Rectangle {
                radius: 8
                color: Theme.withAlpha(Theme.accent, 0.1)
            }
            contentItem: Row {
                spacing: 6
                Item {
                    width: 11
                    height: 11
                    anchors.verticalCenter: parent.verticalCenter
                    SymbolIcon {
                        anchors.fill: parent
                        visible: !pane.automation.isRunningScheduleNow
                        name: "play.fill"
                        color: Theme.accent
                    }
                    KitBusyIndicator {
                        objectName: "runNowSpinner"
                        anchors.fill: parent
                        visible: pane.automation.isRunningScheduleNow
                        running: visible
                        color: Theme.accent
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: runNow.text
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
            }
        }

        AbstractButton {
            id: removeScheduleButton
            objectName: "removeSchedule"
            visible: pane.automation.hasSchedule
            text: qsTr("Remove")
            leftPadding: 6
            rightPadding: 6
            opacity: down ? 0.7 : 1
            onClicked: pane.automation.removeSchedule()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Remove schedule")
            contentItem: Text {
                text: removeScheduleButton.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.danger
                opacity: 0.85
            }
        }

        Item { Layout.fillWidth: true }
    }
}
