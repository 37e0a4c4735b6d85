pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// Where kelvra shows itself: taskbar, tray icon, both or neither. Exactly
// one row carries the check mark.
ColumnLayout {
    id: card

    required property InterfacePreferences preferences

    spacing: 0

    SettingsSectionHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        title: qsTr("Visibility")
        subtitle: qsTr("Choose where kelvra appears on the desktop. Closing the window never stops tracking: launch kelvra again to bring it back, and choose File → Quit to stop it.")
    }

    Text {
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        visible: !card.preferences.trayAvailable
        text: qsTr("This desktop shows no tray icons, so the tray modes keep only the window.")
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.warning
        wrapMode: Text.Wrap
    }

    Repeater {
        model: card.preferences.visibilityModes
        delegate: ColumnLayout {
            id: entry
            required property var modelData
            required property int index
            readonly property bool selected: card.preferences.selectedVisibilityMode === modelData.mode
            Layout.fillWidth: true
            spacing: 0

            AbstractButton {
                id: row
                objectName: "visibility." + entry.modelData.mode
                Layout.fillWidth: true
                implicitHeight: rowContent.implicitHeight + 22
                hoverEnabled: true
                onClicked: card.preferences.selectVisibilityMode(entry.modelData.mode)

                Accessible.role: Accessible.RadioButton
                Accessible.name: entry.modelData.title
                Accessible.checked: entry.selected

                background: Item {
                    KitFocusRing {
                        targetRadius: 6
                        visible: row.visualFocus
                    }
                }

                contentItem: Item { // qmllint disable deferred-property-id
                    RowLayout {
                        id: rowContent
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12

                        SettingsRowLabel {
                            Layout.fillWidth: true
                            title: entry.modelData.title
                            subtitle: entry.modelData.description
                        }
                        SymbolIcon {
                            implicitWidth: 17
                            implicitHeight: 17
                            name: entry.selected ? "checkmark.circle.fill" : "circle"
                            color: entry.selected ? Theme.accent : Theme.borderStrong
                            knockoutColor: Theme.surface
                        }
                    }
                }
            }

            SettingsSeparator {
                visible: entry.index < card.preferences.visibilityModes.length - 1
            }
        }
    }
}
