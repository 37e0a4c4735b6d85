import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// How app names read everywhere, and what the tray icon shows. Linux trays
// draw an icon only, so the time goes into the icon's tooltip.
ColumnLayout {
    id: card

    required property InterfacePreferences preferences

    spacing: 0

    SettingsSectionHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        title: qsTr("App & Tray")
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 11
        Layout.bottomMargin: 11
        spacing: 16

        SettingsRowLabel {
            Layout.fillWidth: true
            Layout.rightMargin: 16
            title: qsTr("App Name Display")
            subtitle: qsTr("Choose how app names appear throughout kelvra.")
        }
        KitPopUpPicker {
            objectName: "appNameDisplayPicker"
            implicitWidth: 150
            accessibleName: qsTr("App Name Display")
            options: card.preferences.appNameDisplayOptions
            value: card.preferences.appNameDisplayMode
            onPicked: function(value) { card.preferences.setAppNameDisplayMode(value) }
        }
    }

    SettingsSeparator {}

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 11
        Layout.bottomMargin: 11
        spacing: 16

        SettingsRowLabel {
            Layout.fillWidth: true
            Layout.rightMargin: 16
            title: qsTr("Tray Icon")
            subtitle: qsTr("Linux trays show an icon, not text: today's time appears in the icon's tooltip. Time Only shows the kelvra icon instead of the clock.")
        }
        KitPopUpPicker {
            objectName: "menuBarStylePicker"
            implicitWidth: 150
            accessibleName: qsTr("Tray Icon")
            enabled: card.preferences.menuBarStyleEnabled
            options: card.preferences.menuBarStyleOptions
            value: card.preferences.menuBarStyle
            onPicked: function(value) { card.preferences.setMenuBarStyle(value) }
        }
    }
}
