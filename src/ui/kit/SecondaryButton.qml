import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// A surface-coloured block with a hairline border. `labelColor` tints the
// label (a destructive or a resuming action); an optional symbol leads it.
Button {
    id: control

    property color labelColor: Theme.textPrimary
    // A symbol name of the kit's set; empty: text only.
    property string symbol: ""

    implicitHeight: 40
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    opacity: down ? 0.76 : (enabled ? 1 : 0.45)
    font.family: ThemeFont.body.family
    font.pixelSize: 14
    font.weight: Font.Medium
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: label.implicitWidth + (leading.visible ? leading.width + 6 : 0)
        implicitHeight: label.implicitHeight

        SymbolIcon {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            x: Math.max(0, (parent.width - parent.implicitWidth) / 2)
            width: Math.round(control.font.pixelSize * 0.9)
            height: width
            name: control.symbol
            color: control.labelColor
            visible: control.symbol !== ""
        }

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            x: leading.visible ? leading.x + leading.width + 6 : 0
            width: leading.visible ? Math.max(0, parent.width - x) : parent.width
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.labelColor
            horizontalAlignment: leading.visible ? Text.AlignLeft : Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitHeight: 40
        radius: 6
        color: Theme.surface
        border.color: Theme.border
        border.width: 1

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
