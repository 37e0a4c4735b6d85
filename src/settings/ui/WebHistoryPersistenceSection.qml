import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// The Web Browsers pane's archive opt-in, with its deletion and note.
Rectangle {
    id: section

    required property SettingsScaffoldModel scaffold
    readonly property bool isOn: scaffold.browsers.persistenceEnabled

    signal deleteRequested()

    implicitWidth: 500
    implicitHeight: layout.implicitHeight + 24
    radius: 8
    color: Theme.withAlpha(Theme.surface, 0.35)
    border.width: 1
    border.color: isOn ? Theme.withAlpha(Theme.accent, 0.35) : Theme.withAlpha(Theme.border, 0.3)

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
                    name: section.isOn ? "archivebox.fill" : "archivebox"
                    color: section.isOn ? Theme.accent : Theme.textSecondary
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    width: parent.width
                    text: qsTr("Persist web history locally")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: qsTr("Opt in to archive browser visits in kelvra's local database so Web History can remain available after a browser clears its own history.")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                }
            }

            KitSwitch {
                Layout.alignment: Qt.AlignTop
                isOn: section.isOn
                tint: Theme.positive
                accessibleName: qsTr("Persist web history locally")
                onToggledTo: function(isOn) { section.scaffold.browsers.setPersistenceEnabled(isOn) }
            }
        }

        DeleteWebHistoryRow {
            Layout.fillWidth: true
            title: qsTr("Delete persisted web history")
            isDeleting: section.scaffold.isDeletingWebHistoryArchive
            statusText: section.scaffold.webHistoryArchiveStatus
            onDeleteRequested: section.deleteRequested()
        }

        Text {
            Layout.fillWidth: true
            text: section.scaffold.browsers.archiveLocationNote.replace(/\.$/, "") +
                  qsTr(". Disable this any time to stop future snapshots; use Delete to remove the archive.")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
    }
}
