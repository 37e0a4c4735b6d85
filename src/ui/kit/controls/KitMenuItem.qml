import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// One entry of a KitContextMenu: plain text, accent when highlighted.
MenuItem {
    id: item

    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10
    font: ThemeFont.control
    indicator: null
    arrow: null

    Accessible.role: Accessible.MenuItem
    Accessible.name: text

    contentItem: Text {
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        color: !item.enabled ? Theme.disabledText : (item.highlighted ? Theme.activeButtonText : Theme.textPrimary)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 4
        color: item.highlighted ? Theme.accent : "transparent"
    }
}
