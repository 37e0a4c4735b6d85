import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// One app of an open category: icon, name, time, share of the category and
// the pencil that opens the assignment popover.
Item {
    id: row

    property AppIconProvider provider: null
    property string appName
    property string durationText
    property string shareText
    property bool endsSection: false
    // The popover hangs from the pencil.
    readonly property alias editButton: pencil

    signal editClicked()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 32 + 4
        anchors.rightMargin: 4
        spacing: 8

        AppIconView {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            provider: row.provider
            bundleID: row.appName
            size: 16
        }
        AppNameText {
            Layout.fillWidth: true
            Layout.minimumWidth: 20
            provider: row.provider
            rawName: row.appName
            font.family: ThemeFont.body.family
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.textPrimary
        }
        Text {
            Layout.preferredWidth: 60
            horizontalAlignment: Text.AlignRight
            text: row.durationText
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: Theme.textSecondary
        }
        Text {
            objectName: "shareText"
            Layout.preferredWidth: 40
            horizontalAlignment: Text.AlignRight
            text: row.shareText
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: Theme.textTertiary
        }
        AbstractButton {
            id: pencil
            objectName: "editButton"
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            onClicked: row.editClicked()
            Accessible.role: Accessible.Button
            Accessible.name: "Assign Category"
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    name: "pencil"
                    color: pencil.hovered ? Theme.textSecondary : Theme.textTertiary
                }
            }
            background: Rectangle {
                radius: 4
                color: pencil.hovered ? Theme.surfaceAlt : "transparent"
                KitFocusRing {
                    targetRadius: parent.radius
                    visible: pencil.visualFocus
                }
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: Theme.border
        visible: row.endsSection
    }
}
