import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// The card shown while the last load failed: the service's text and, when
// a history file could not be read, a link that shows that file's folder.
GlassCard {
    id: panel

    property string message
    property bool isPermission: false
    signal openFolderRequested()

    Row {
        width: panel.availableWidth
        spacing: 12

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            name: "exclamationmark.triangle.fill"
            color: Theme.warning
            knockoutColor: Theme.surface
        }

        Column {
            width: parent.width - 16 - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Text {
                text: "UNABLE TO LOAD HISTORY"
                textFormat: Text.PlainText
                font.pixelSize: ThemeFont.sectionTitle.pixelSize
                font.weight: ThemeFont.sectionTitle.weight
                font.letterSpacing: 1
                color: Theme.danger
            }
            Text {
                objectName: "errorMessage"
                width: parent.width
                text: panel.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: ThemeFont.body
                color: Theme.textSecondary
            }
            AbstractButton {
                id: folderLink
                objectName: "openFolderLink"
                visible: panel.isPermission
                hoverEnabled: true
                padding: 0
                onClicked: panel.openFolderRequested()
                Accessible.role: Accessible.Link
                Accessible.name: "Open Folder"

                HoverHandler { cursorShape: Qt.PointingHandCursor }

                contentItem: Text {
                    text: "Open Folder"
                    textFormat: Text.PlainText
                    font.pixelSize: ThemeFont.body.pixelSize
                    font.underline: true
                    color: Theme.accent
                }
                background: Item {}
            }
        }
    }
}
