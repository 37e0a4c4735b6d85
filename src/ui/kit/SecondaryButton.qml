import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A surface-coloured block with a hairline border.
Button {
    id: control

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

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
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
