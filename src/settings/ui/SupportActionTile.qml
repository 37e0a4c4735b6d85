import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// One way to reach the makers: icon, title over subtitle, and an arrow
// that says it opens outside kelvra.
AbstractButton {
    id: tile

    property string tileSymbol
    property string title
    property string subtitle

    implicitHeight: Math.max(96, layout.implicitHeight + 24)
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: title

    background: Rectangle {
        radius: 6
        color: Theme.withAlpha(Theme.surfaceAlt, tile.hovered ? 0.8 : 0.55)
        border.width: 1
        border.color: Theme.withAlpha(Theme.border, 0.85)

        KitFocusRing {
            targetRadius: parent.radius
            visible: tile.visualFocus
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        RowLayout {
            id: layout
            x: 12
            y: 12
            width: tile.width - 24
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 38
                implicitHeight: 38
                radius: 8
                color: Theme.neutralSurface
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: tile.tileSymbol
                    color: Theme.textPrimary
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    width: parent.width
                    text: tile.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: tile.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                }
            }

            SymbolIcon {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 11
                implicitHeight: 11
                name: "arrow.up.forward"
                color: Theme.textTertiary
            }
        }
    }
}
