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
    opacity: down ? 0.76 : (enabled ? 1 : 0.45)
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
        color: Theme.activeButtonText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: Theme.accent
        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
