import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// One entry of a KitContextMenu: plain text, accent when highlighted. An
// optional symbol leads the text (a check mark on a checkable entry); a
// destructive entry reads in `danger`. Its action's shortcut, given as text
// ("Ctrl+Q"), stands at the trailing end, where an entry that opens a submenu
// shows its chevron. A disabled entry reads in the disabled colour, and
// choosing it does nothing.
MenuItem {
    id: item

    // A symbol name of the kit's set; empty: text only.
    property string symbol: ""
    property bool destructive: false
    // The shortcut shown at the trailing end: the action's, when it is text.
    property string shortcutText: item.action && typeof item.action.shortcut === "string" ? item.action.shortcut : ""

    readonly property string leadingSymbol: item.checkable ? (item.checked ? "checkmark" : "") : item.symbol
    readonly property bool hasLeading: item.checkable || item.symbol !== ""
    readonly property string trailingText: item.subMenu ? "" : item.shortcutText
    readonly property color labelColor: !item.enabled ? Theme.disabledText
                                                      : (item.highlighted ? Theme.activeButtonText
                                                                          : (item.destructive ? Theme.danger : Theme.textPrimary))

    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10
    font: ThemeFont.control
    indicator: null
    arrow: null

    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    Accessible.description: shortcutText

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: (item.hasLeading ? leading.width + 8 : 0) + label.implicitWidth
                       + (trailing.visible ? 28 + trailing.implicitWidth : 0)
                       + (chevron.visible ? 20 + chevron.width : 0)
        implicitHeight: label.implicitHeight

        SymbolIcon {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            visible: item.leadingSymbol !== ""
            name: item.leadingSymbol
            color: item.labelColor
        }

        Text {
            id: label
            objectName: "label"
            x: item.hasLeading ? leading.width + 8 : 0
            width: parent.width - x - (trailing.visible ? trailing.implicitWidth + 16 : 0)
                   - (chevron.visible ? chevron.width + 8 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.labelColor
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        Text {
            id: trailing
            objectName: "shortcut"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: item.trailingText !== ""
            text: item.trailingText
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: item.highlighted && item.enabled ? item.labelColor : Theme.textTertiary
        }

        SymbolIcon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            visible: item.subMenu !== null
            name: "chevron.right"
            color: item.labelColor
        }
    }

    background: Rectangle {
        radius: 4
        color: item.highlighted && item.enabled ? (item.destructive ? Theme.danger : Theme.accent) : "transparent"
    }
}
