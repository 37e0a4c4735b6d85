import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// The web-history archive: the opt-in and its deletion.
ColumnLayout {
    id: card

    required property SettingsScaffoldModel scaffold

    signal deleteRequested()

    spacing: 12

    SettingsSectionHeader {
        Layout.fillWidth: true
        title: qsTr("Web History")
        subtitle: qsTr("Archive browser visits in kelvra’s local database.")
    }

    SettingsToggleRow {
        Layout.fillWidth: true
        title: qsTr("Persist Web History Locally")
        subtitle: qsTr("Keep Web History available after a browser clears its own history.")
        isOn: card.scaffold.browsers.persistenceEnabled
        onToggledTo: function(isOn) { card.scaffold.browsers.setPersistenceEnabled(isOn) }
    }

    DeleteWebHistoryRow {
        Layout.fillWidth: true
        isDeleting: card.scaffold.isDeletingWebHistoryArchive
        statusText: card.scaffold.webHistoryArchiveStatus
        onDeleteRequested: card.deleteRequested()
    }

    Text {
        Layout.fillWidth: true
        text: card.scaffold.browsers.archiveLocationNote
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
}
