import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// The tray icon's popup: today's total, top apps, blocks in force, and the
// ways into the main window and out of the program. Always live data.
Window {
    id: popup
    objectName: "trayPopup"
    flags: Qt.Popup | Qt.FramelessWindowHint
    width: 252
    height: column.implicitHeight + 32
    color: "transparent"
    readonly property var model: KelvraApp.menuBar // qmllint disable unqualified

    signal openMainWindow()
    signal quitRequested()

    onActiveChanged: if (!active) popup.hide()
    onVisibleChanged: if (visible) model.shown()

    // Names and icons of the apps on show; the provider looks each up once.
    Connections {
        target: popup.model
        function onChanged() {
            KelvraApp.iconProvider.prefetch(popup.model.topApps.map(app => app.appName), 5, 18) // qmllint disable unqualified
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.surface
        border.color: Theme.border

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: 220
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                SymbolIcon { Layout.preferredWidth: 16; Layout.preferredHeight: 16; name: "clock.fill"; color: Theme.accent }
                Text {
                    text: qsTr("Today")
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "todayTotal"
                    text: popup.model.todayTotalText
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    color: Theme.textPrimary
                }
            }

            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.border }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                visible: popup.model.activeBlocks.length > 0
                Text {
                    text: qsTr("Active Blocks")
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.textSecondary
                }
                Repeater {
                    model: popup.model.activeBlocks
                    delegate: RowLayout {
                        id: blockRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 8
                        SymbolIcon { Layout.preferredWidth: 13; Layout.preferredHeight: 13; name: blockRow.modelData.icon; color: Theme.warning }
                        Text {
                            Layout.fillWidth: true
                            text: blockRow.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: Theme.textPrimary
                        }
                        Text {
                            text: blockRow.modelData.remainingText
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Theme.warning
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.border }
            }

            Text {
                visible: popup.model.showsEmptyText
                text: qsTr("No screen time recorded yet")
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.textSecondary
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                visible: popup.model.isLoading
                running: visible
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                visible: !popup.model.isLoading && popup.model.topApps.length > 0
                Text {
                    text: qsTr("Top Apps")
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.textSecondary
                }
                Repeater {
                    model: popup.model.topApps
                    delegate: RowLayout {
                        id: appRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 8
                        AppIconView {
                            provider: KelvraApp.iconProvider // qmllint disable unqualified
                            bundleID: appRow.modelData.appName
                            size: 18
                        }
                        AppNameText {
                            Layout.fillWidth: true
                            provider: KelvraApp.iconProvider // qmllint disable unqualified
                            rawName: appRow.modelData.appName
                            font.pixelSize: 13
                        }
                        Text {
                            text: appRow.modelData.durationText
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Theme.textSecondary
                        }
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.border }

            PopupAction {
                Layout.fillWidth: true
                symbol: "macwindow"
                text: qsTr("Open kelvra")
                onClicked: { popup.hide(); popup.openMainWindow() }
            }
            PopupAction {
                Layout.fillWidth: true
                symbol: "power"
                text: qsTr("Quit")
                onClicked: popup.quitRequested()
            }
        }
    }
}
