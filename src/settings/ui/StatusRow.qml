import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// One status line: symbol, title over detail, and a tinted dot with the
// value; the whole row selects the pane where the setting is changed.
AbstractButton {
    id: row

    property string statusSymbol
    property string title
    property string detail
    property string value
    // A theme role name: "positive", "warning" or "danger".
    property string tint: "positive"

    implicitHeight: layout.implicitHeight + 22
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + value

    background: Item {
        KitFocusRing {
            targetRadius: 6
            visible: row.visualFocus
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        RowLayout {
            id: layout
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Item {
                implicitWidth: 26
                implicitHeight: 18
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    name: row.statusSymbol
                    color: Theme.textSecondary
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.rightMargin: 16
                spacing: 2
                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: row.detail
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.textTertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Row {
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Theme.roleColor(row.tint)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.value
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.textSecondary
                }
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    name: "chevron.right"
                    color: Theme.textTertiary
                }
            }
        }
    }
}
