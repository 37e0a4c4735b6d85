import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// One segment of a segmented choice: the selected one is filled with `tint`
// and has no outline.
Button {
    id: control

    property bool isSelected: false
    property color tint: Theme.accent

    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    opacity: down ? 0.72 : 1
    font: ThemeFont.control

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.isSelected ? Theme.activeButtonText : Theme.textSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 6
        color: control.isSelected ? control.tint : Theme.surface
        border.color: Theme.border
        border.width: control.isSelected ? 0 : 1
    }
}
