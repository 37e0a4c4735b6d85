import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import Kelvra.Kit

// A window's menu bar in the theme's colours. Its menus are KitContextMenus
// (their entries show their shortcuts). A title is lit while its menu is open
// or the pointer rests on it, and goes dark again when the menu closes,
// whichever way it closes.
MenuBar {
    id: bar

    delegate: MenuBarItem {
        id: title

        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        font: ThemeFont.control
        // The bar's, which follows the platform (tests turn it on where it is off).
        hoverEnabled: bar.hoverEnabled // qmllint disable unqualified

        // Qt 6.4's MenuBar keeps a title lit, and itself in the state where
        // hovering another title opens that title's menu, when a menu closes
        // while the pointer rests on its title (Escape after a click). A
        // trigger of the lit title is how the bar itself leaves that state;
        // the focus goes back where the menu found it, and the title goes
        // dark with the pointer.
        property Item focusBeforeMenu: null
        Connections {
            target: title.menu
            function onAboutToShow() {
                title.focusBeforeMenu = title.Window.activeFocusItem
            }
            function onClosed() {
                Qt.callLater(title.leaveOpenState) // qmllint disable type
            }
        }
        // A close through the title itself leaves the title with the focus
        // and the bar already out of that state.
        function leaveOpenState() {
            if (!highlighted || !hovered || activeFocus || (menu && menu.visible))
                return
            triggered()
            if (focusBeforeMenu)
                focusBeforeMenu.forceActiveFocus()
            focusBeforeMenu = null
        }

        // IconLabel underlines the mnemonic ("&File").
        contentItem: IconLabel {
            text: title.text
            font: title.font
            color: title.enabled ? Theme.textPrimary : Theme.disabledText
            alignment: Qt.AlignLeft | Qt.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 40
            implicitHeight: 30
            radius: 6
            color: title.highlighted || title.down ? Theme.neutralSurface : "transparent"
        }
    }

    background: Rectangle {
        color: Theme.background
    }
}
