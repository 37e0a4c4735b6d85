import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// A compact button with an optional leading symbol, in three looks: bordered
// (the default), `prominent` (filled with the accent) and `destructive`
// (the label in `danger`). The label is plain text.
Button {
    id: control

    property string symbol: ""
    property bool prominent: false
    property bool destructive: false
    property string accessibleName: text

    // Disabled: the disabled text on a neutral fill in every look, so a
    // filled button never reads as pressable (fading alone leaves an accent
    // block on a dark page).
    readonly property color labelColor: !enabled ? Theme.disabledText
                                        : prominent ? Theme.activeButtonText
                                        : (destructive ? Theme.danger : Theme.textPrimary)

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    font: ThemeFont.control
    opacity: down ? 0.76 : 1
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                visible: control.symbol !== ""
                name: control.symbol
                color: control.labelColor
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.labelColor
            }
        }
    }

    background: Rectangle {
        radius: 6
        color: !control.enabled ? Theme.neutralSurface
             : control.prominent ? (control.hovered ? Theme.accentHover : Theme.accent)
                                 : (control.hovered ? Theme.surfaceAlt : Theme.surface)
        border.width: control.prominent && control.enabled ? 0 : 1
        border.color: control.destructive && control.enabled ? Theme.withAlpha(Theme.danger, 0.45) : Theme.border

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
