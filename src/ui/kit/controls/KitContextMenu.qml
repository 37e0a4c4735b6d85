import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A context menu in the theme's colours. Open it with popup() from a
// right-click (a TapHandler with Qt.RightButton) and from the keyboard's Menu
// key or Shift+F10 on the focused item; Up, Down and Enter choose, Escape
// closes. Items are KitMenuItem (Actions get one each) and KitMenuSeparator.
Menu {
    id: menu

    padding: 4
    delegate: KitMenuItem {}
    // As wide as its widest entry, label and shortcut whole: the
    // background's width is only the least a menu takes.
    contentWidth: {
        let widest = 0
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }

    background: Rectangle {
        implicitWidth: 180
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: Theme.border
    }
}
