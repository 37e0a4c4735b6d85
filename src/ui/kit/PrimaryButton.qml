import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// The inverted block: page-coloured text on a text-coloured fill.
Button {
    id: control

    // The confirmation of a destructive action fills with `danger`.
    property color fillColor: Theme.textPrimary
    property color labelColor: Theme.background
    // The label's colour as shown (a replaced content item takes it too).
    readonly property color contentColor: enabled ? labelColor : Theme.disabledText

    implicitHeight: 40
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    // Disabled: the disabled text on a neutral fill, never a faded block
    // that still reads as pressable on a dark page.
    opacity: down ? 0.76 : 1
    font.family: ThemeFont.body.family
    font.pixelSize: 14
    font.weight: Font.Medium
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.contentColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 40
        radius: 6
        color: control.enabled ? control.fillColor : Theme.neutralSurface
        border.width: control.enabled ? 0 : 1
        border.color: Theme.border

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
