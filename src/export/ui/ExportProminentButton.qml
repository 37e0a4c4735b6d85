import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// The confirming button of a sheet ("Done", "Save"): accent fill.
Button {
    id: control

    leftPadding: 14
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    // Disabled: the disabled text on a neutral fill, never a faded accent
    // block that still reads as pressable on a dark page.
    opacity: down ? 0.76 : 1
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: control.enabled ? Theme.activeButtonText : Theme.disabledText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: control.enabled ? Theme.accent : Theme.neutralSurface
        border.width: control.enabled ? 0 : 1
        border.color: Theme.border
        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
