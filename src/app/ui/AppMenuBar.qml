import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// The window's menus: screens, sidebar and visibility in View, the period
// moves in Time Range. Ctrl stands where other desktops use Command.
KitMenuBar {
    KitContextMenu {
        title: qsTr("&File")
        // Distribution packages update the program, so there is nothing to
        // check: the entry stays, greyed out and inert, where people look for it.
        Action {
            objectName: "checkForUpdates"
            text: qsTr("Check for Updates…")
            enabled: false
        }
        KitMenuSeparator {}
        Action {
            objectName: "quit"
            text: qsTr("Quit")
            shortcut: "Ctrl+Q"
            onTriggered: Qt.quit()
        }
    }
    KitContextMenu {
        title: qsTr("&View")
        Action { text: qsTr("Toggle Sidebar"); shortcut: "Ctrl+B"; onTriggered: KelvraApp.navigation.toggleSidebar() } // qmllint disable unqualified
        KitMenuSeparator {}
        Action { text: qsTr("Overview"); shortcut: "Ctrl+1"; onTriggered: KelvraApp.selectDestination("overview") } // qmllint disable unqualified
        Action { text: qsTr("Details"); shortcut: "Ctrl+2"; onTriggered: KelvraApp.selectDestination("details") } // qmllint disable unqualified
        Action { text: qsTr("Projects"); shortcut: "Ctrl+3"; onTriggered: KelvraApp.selectDestination("projects") } // qmllint disable unqualified
        Action { text: qsTr("Rules"); shortcut: "Ctrl+4"; onTriggered: KelvraApp.selectDestination("rules") } // qmllint disable unqualified
        KitMenuSeparator {}
        Action { text: qsTr("Web History"); shortcut: "Ctrl+5"; onTriggered: KelvraApp.selectDestination("webHistory") } // qmllint disable unqualified
        Action { text: qsTr("Reports"); shortcut: "Ctrl+6"; onTriggered: KelvraApp.selectDestination("reports") } // qmllint disable unqualified
        KitMenuSeparator {}
        Action { text: qsTr("Settings"); shortcut: "Ctrl+7"; onTriggered: KelvraApp.selectDestination("settings") } // qmllint disable unqualified
        KitMenuSeparator {}
        KitContextMenu {
            title: qsTr("Visibility")
            Repeater {
                model: KelvraApp.visibilityModes // qmllint disable unqualified
                delegate: KitMenuItem {
                    required property var modelData
                    text: modelData.title
                    checkable: true
                    checked: KelvraApp.visibilityMode === modelData.mode // qmllint disable unqualified
                    onTriggered: KelvraApp.visibilityMode = modelData.mode // qmllint disable unqualified
                }
            }
        }
    }
    KitContextMenu {
        title: qsTr("Time &Range")
        Action { text: qsTr("Today"); shortcut: "Ctrl+Shift+T"; onTriggered: KelvraApp.selectGranularity("day") } // qmllint disable unqualified
        Action { text: qsTr("Last 7 Days"); shortcut: "Ctrl+Shift+W"; onTriggered: KelvraApp.selectGranularity("week") } // qmllint disable unqualified
        Action { text: qsTr("Last 30 Days"); shortcut: "Ctrl+Shift+M"; onTriggered: KelvraApp.selectGranularity("month") } // qmllint disable unqualified
        Action { text: qsTr("Last 365 Days"); shortcut: "Ctrl+Shift+Y"; onTriggered: KelvraApp.selectGranularity("year") } // qmllint disable unqualified
        KitMenuSeparator {}
        Action { text: qsTr("Previous Period"); shortcut: "Ctrl+["; onTriggered: KelvraApp.filters.goToPreviousPeriod() } // qmllint disable unqualified
        Action { text: qsTr("Next Period"); shortcut: "Ctrl+]"; onTriggered: KelvraApp.filters.goToNextPeriod() } // qmllint disable unqualified
        Action {
            text: qsTr("Jump to Today")
            shortcut: "Ctrl+Shift+J"
            onTriggered: KelvraApp.filters.jumpToCurrentPeriod(KelvraApp.filters.granularity) // qmllint disable unqualified
        }
    }
}
