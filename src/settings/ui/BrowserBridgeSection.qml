pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// The browser bridge: lets kelvra enforce website path blocks in browser
// tabs. Each installed browser's state, the install and remove actions and
// the extension folders to load.
Rectangle {
    id: section

    required property SettingsScaffoldModel scaffold
    readonly property BrowserBridgeModel bridge: scaffold.browserBridge
    readonly property bool windowShown: WindowExposure.shown

    implicitWidth: 500
    implicitHeight: layout.implicitHeight + 24
    radius: 8
    color: Theme.withAlpha(Theme.surface, 0.35)
    border.width: 1
    border.color: Theme.withAlpha(Theme.border, 0.3)

    // A browser connecting or leaving shows up while the pane is open (and
    // its window on screen).
    Timer {
        interval: 2000
        repeat: true
        running: section.visible && section.windowShown
        onTriggered: section.bridge.refreshConnections()
    }

    ColumnLayout {
        id: layout
        x: 12
        y: 12
        width: section.width - 24
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Item {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 24
                implicitHeight: 24
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: "link"
                    color: Theme.accent
                }
            }
            Column {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    width: parent.width
                    text: qsTr("Browser bridge")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: qsTr("Website path blocks (example.com/videos) are enforced in the tabs of browsers connected through kelvra's browser bridge: a small extension of ours and the program kelvra-browser-host. Nothing leaves this computer.")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                }
            }
        }

        Repeater {
            model: section.bridge.rows
            delegate: RowLayout {
                id: bridgeRow
                required property browserBridgeRow modelData
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: bridgeRow.modelData.browser
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "bridgeState." + bridgeRow.modelData.browser
                    text: bridgeRow.modelData.stateText
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: bridgeRow.modelData.connected ? Theme.positive : Theme.warning
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: section.bridge.rows.length === 0
            text: qsTr("No supported browser (Chromium, Chrome, Brave, Edge, Vivaldi, Firefox) was found for this user.")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            KitButton {
                objectName: "installBrowserBridgeButton"
                text: qsTr("Install browser bridge")
                symbol: "arrow.down.right"
                enabled: section.bridge.hostAvailable && !section.bridge.busy
                onClicked: section.bridge.install()
            }
            KitButton {
                objectName: "removeBrowserBridgeButton"
                text: qsTr("Remove")
                symbol: "trash"
                destructive: true
                visible: section.bridge.installed
                enabled: !section.bridge.busy
                onClicked: section.bridge.remove()
            }
            Text {
                Layout.fillWidth: true
                visible: section.bridge.statusText !== ""
                text: section.bridge.statusText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }

        Text {
            Layout.fillWidth: true
            visible: section.bridge.hostAvailable
            text: qsTr("Then add the extension: in Chromium, Chrome, Brave, Edge or Vivaldi open the extensions page, switch on developer mode and use “Load unpacked” with the folder below. Firefox ESR, Developer Edition or Nightly load the Firefox folder (unsigned extensions need xpinstall.signatures.required set to false).")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }

        Repeater {
            model: section.bridge.hostAvailable ? [
                { family: "chromium", title: qsTr("Chromium family"), folder: section.bridge.chromiumFolder },
                { family: "firefox", title: qsTr("Firefox"), folder: section.bridge.firefoxFolder }
            ] : []
            // The whole path, wrapped where it must be and selectable: it is
            // what the browser's "Load unpacked" dialog wants.
            delegate: ColumnLayout {
                id: hostRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: hostRow.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    TextEdit {
                        objectName: "extensionFolder." + hostRow.modelData.family
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: hostRow.modelData.folder
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 10
                        color: Theme.textSecondary
                        selectionColor: Theme.accentMuted
                    }
                    KitCopyButton {
                        Layout.alignment: Qt.AlignVCenter
                        textToCopy: hostRow.modelData.folder
                        copier: section.scaffold.context
                        accessibleName: qsTr("Copy the %1 folder").arg(hostRow.modelData.title)
                    }
                    KitButton {
                        Layout.alignment: Qt.AlignVCenter
                        implicitHeight: 26
                        text: qsTr("Reveal")
                        symbol: "folder"
                        onClicked: section.bridge.revealExtension(hostRow.modelData.family)
                    }
                }
            }
        }
    }
}
