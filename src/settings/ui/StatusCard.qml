import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// The machine-facing settings at a glance; each row opens its pane.
ColumnLayout {
    id: card

    required property SettingsScaffoldModel scaffold

    spacing: 0

    SettingsSectionHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        title: qsTr("Status")
        subtitle: qsTr("Quick system and integration status.")
    }

    StatusRow {
        objectName: "statusRow.browsers"
        Layout.fillWidth: true
        statusSymbol: "globe"
        title: qsTr("Browsers")
        detail: card.scaffold.browsers.countsLine
        value: card.scaffold.browsers.statusValue
        tint: "positive"
        onClicked: card.scaffold.selectPane("webBrowsers")
    }

    SettingsSeparator {}

    StatusRow {
        objectName: "statusRow.dataRefresh"
        Layout.fillWidth: true
        statusSymbol: "arrow.triangle.2.circlepath"
        title: qsTr("Data Refresh")
        detail: qsTr("Next refresh uses the selected cadence")
        value: qsTr("Every %1").arg(card.scaffold.interfacePreferences.refreshCadenceTitle)
        tint: "positive"
        onClicked: card.scaffold.selectPane("dataRefresh")
    }

    SettingsSeparator {}

    StatusRow {
        objectName: "statusRow.cliAccess"
        Layout.fillWidth: true
        statusSymbol: "terminal"
        title: qsTr("CLI Access")
        detail: card.scaffold.cliAccess.statusCardDetail
        value: card.scaffold.cliAccess.statusCardValue
        tint: card.scaffold.cliAccess.statusTint
        onClicked: card.scaffold.selectPane("cliAccess")
    }

    SettingsSeparator {
        visible: card.scaffold.enablePaddoxIntegration
    }

    StatusRow {
        objectName: "statusRow.telemetry"
        Layout.fillWidth: true
        visible: card.scaffold.enablePaddoxIntegration
        statusSymbol: "point.3.connected.trianglepath.dotted"
        title: qsTr("Telemetry")
        detail: qsTr("Coding telemetry import")
        value: card.scaffold.interfacePreferences.paddoxTelemetryEnabled ? qsTr("Enabled") : qsTr("Disabled")
        tint: card.scaffold.interfacePreferences.paddoxTelemetryEnabled ? "positive" : "warning"
        onClicked: card.scaffold.selectPane("paddoxTelemetry")
    }
}
