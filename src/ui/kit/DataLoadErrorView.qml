import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// What a data screen shows when its load failed. A permission failure names
// the file and how to grant access, and opens its folder on click; any other
// error shows its text (at most three lines) under an "ERR" badge.
Item {
    id: root

    property DataLoadError error: null
    readonly property bool showsPermissionPrompt: error !== null && error.isPermissionDenied

    implicitWidth: 320
    implicitHeight: showsPermissionPrompt ? prompt.implicitHeight : panel.implicitHeight

    AbstractButton {
        id: prompt
        objectName: "permissionPrompt"
        visible: root.showsPermissionPrompt
        width: root.width
        padding: 16
        onClicked: if (root.error) root.error.openFolder()

        background: Rectangle {
            radius: 12
            color: Theme.neutralSurface
            border.color: Theme.border
            border.width: 1
        }

        contentItem: RowLayout {
            spacing: 12

            Text {
                text: "\u26A0"
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 18
                font.weight: Font.Black
                color: Theme.warning
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                SectionTitle {
                    Layout.fillWidth: true
                    text: root.error ? root.error.permissionTitle : ""
                }
                Text {
                    objectName: "permissionExplanation"
                    Layout.fillWidth: true
                    text: root.error ? root.error.permissionExplanation : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ThemeFont.caption
                    color: Theme.textSecondary
                }
            }
            SymbolIcon {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                name: "arrow.right"
                color: Theme.textSecondary
            }
        }
    }

    Rectangle {
        id: panel
        objectName: "errorPanel"
        visible: !root.showsPermissionPrompt
        width: root.width
        implicitHeight: panelRow.implicitHeight + 32
        height: implicitHeight
        radius: 12
        color: Theme.dangerMuted
        border.color: Theme.withAlpha(Theme.danger, 0.35)
        border.width: 1

        RowLayout {
            id: panelRow
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: badge.implicitWidth + 12
                implicitHeight: badge.implicitHeight + 4
                radius: 4
                color: Theme.danger
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: "ERR"
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 11
                    font.weight: Font.Black
                    color: Theme.activeButtonText
                }
            }
            Text {
                objectName: "errorMessage"
                Layout.fillWidth: true
                text: root.error ? root.error.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font: ThemeFont.caption
                color: Theme.textSecondary
            }
        }
    }
}
