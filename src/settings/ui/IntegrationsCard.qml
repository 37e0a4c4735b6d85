import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// The local services kelvra reads from or exposes data to; each row opens
// the pane where it is set up.
ColumnLayout {
    id: card

    required property SettingsScaffoldModel scaffold

    spacing: 0

    SettingsSectionHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        title: qsTr("Integrations")
        subtitle: qsTr("Local services kelvra can read from or expose data to.")
    }

    StatusRow {
        objectName: "integrationRow.browsers"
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
        objectName: "integrationRow.cli"
        Layout.fillWidth: true
        statusSymbol: "terminal"
        title: qsTr("CLI")
        detail: card.scaffold.cliAccess.statusCardDetail
        value: card.scaffold.cliAccess.statusCardValue
        tint: card.scaffold.cliAccess.statusTint
        onClicked: card.scaffold.selectPane("cliAccess")
    }

    SettingsSeparator {
        visible: card.scaffold.enablePaddoxIntegration
    }

    StatusRow {
        objectName: "integrationRow.paddox"
        Layout.fillWidth: true
        visible: card.scaffold.enablePaddoxIntegration
        statusSymbol: "point.3.connected.trianglepath.dotted"
        title: qsTr("Paddox")
        detail: qsTr("Coding telemetry import")
        value: card.scaffold.interfacePreferences.paddoxTelemetryEnabled ? qsTr("Enabled") : qsTr("Disabled")
        tint: card.scaffold.interfacePreferences.paddoxTelemetryEnabled ? "positive" : "warning"
        onClicked: card.scaffold.selectPane("paddoxTelemetry")
    }
}
