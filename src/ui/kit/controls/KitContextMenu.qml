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

    background: Rectangle {
        implicitWidth: 180
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: Theme.border
    }
}
