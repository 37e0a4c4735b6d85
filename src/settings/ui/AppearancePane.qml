import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// The page the settings open on, and the only one usable in the demo: the
// colour themes, the three interface cards, the status card and the restart
// notice.
ColumnLayout {
    id: pane

    required property SettingsScaffoldModel scaffold

    spacing: 16

    SettingsCard {
        Layout.fillWidth: true
        ThemePickerCard {
            width: parent.width
            preferences: pane.scaffold.interfacePreferences
        }
    }
    SettingsCard {
        Layout.fillWidth: true
        AppMenusCard {
            width: parent.width
            preferences: pane.scaffold.interfacePreferences
        }
    }
    SettingsCard {
        Layout.fillWidth: true
        InsightTickerCard {
            width: parent.width
            preferences: pane.scaffold.interfacePreferences
        }
    }
    SettingsCard {
        Layout.fillWidth: true
        VisibilityCard {
            width: parent.width
            preferences: pane.scaffold.interfacePreferences
        }
    }
    SettingsCard {
        Layout.fillWidth: true
        StatusCard {
            width: parent.width
            scaffold: pane.scaffold
        }
    }
    RestartNotice {
        Layout.fillWidth: true
        errorText: pane.scaffold.restartError
        onRestartRequested: pane.scaffold.restartApplication()
    }
}
