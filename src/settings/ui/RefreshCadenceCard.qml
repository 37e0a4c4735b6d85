import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// One refresh cadence; the selected card is filled with the accent.
AbstractButton {
    id: card

    property string cadenceSymbol
    property string title
    property string description
    property bool selected: false

    readonly property color foreground: selected ? Theme.activeButtonText : Theme.textPrimary

    implicitHeight: Math.max(92, column.implicitHeight + 20)
    hoverEnabled: true

    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.checked: selected

    background: Rectangle {
        radius: 8
        color: card.selected ? Theme.accent : Theme.withAlpha(Theme.surfaceAlt, 0.55)
        border.width: card.selected ? 0 : 1
        border.color: Theme.withAlpha(Theme.border, 0.75)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        KitFocusRing {
            targetRadius: parent.radius
            visible: card.visualFocus
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        Column {
            id: column
            x: 11
            y: 10
            width: card.width - 22
            spacing: 8

            Item {
                width: parent.width
                height: 22
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 15
                    height: 15
                    name: card.cadenceSymbol
                    color: card.selected ? Theme.activeButtonText : Theme.textSecondary
                }
                SymbolIcon {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    visible: card.selected
                    name: "checkmark.circle.fill"
                    color: Theme.activeButtonText
                    knockoutColor: Theme.accent
                }
            }

            Column {
                width: parent.width
                spacing: 2
                Text {
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: card.foreground
                }
                Text {
                    width: parent.width
                    text: card.description
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: card.selected ? Theme.withAlpha(Theme.activeButtonText, 0.85) : Theme.textTertiary
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }
    }
}
