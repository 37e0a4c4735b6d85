import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// How the overview's insight bar scrolls.
ColumnLayout {
    id: card

    required property InterfacePreferences preferences

    spacing: 0

    SettingsSectionHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        title: qsTr("Insight Ticker")
        subtitle: qsTr("Control how the insight bar scrolls on the Overview screen.")
    }

    SettingsToggleRow {
        Layout.fillWidth: true
        title: qsTr("Auto-scroll")
        subtitle: qsTr("Continuously scroll insights")
        isOn: card.preferences.insightTickerAutoScroll
        onToggledTo: function(isOn) { card.preferences.setInsightTickerAutoScroll(isOn) }
    }

    SettingsSeparator {}

    SettingsToggleRow {
        Layout.fillWidth: true
        title: qsTr("Pause on Hover")
        subtitle: qsTr("Pause auto-scroll when hovering")
        enabled: card.preferences.insightTickerAutoScroll
        opacity: enabled ? 1 : 0.55
        isOn: card.preferences.insightTickerPauseOnHover
        onToggledTo: function(isOn) { card.preferences.setInsightTickerPauseOnHover(isOn) }
    }
}
