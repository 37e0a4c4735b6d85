import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// One entry of a KitContextMenu: plain text, accent when highlighted. An
// optional symbol leads the text; a destructive entry reads in `danger`.
MenuItem {
    id: item

    // A symbol name of the kit's set; empty: text only.
    property string symbol: ""
    property bool destructive: false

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

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: (leading.visible ? leading.width + 8 : 0) + label.implicitWidth
        implicitHeight: label.implicitHeight

        SymbolIcon {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            visible: item.symbol !== ""
            name: item.symbol
            color: item.labelColor
        }

        Text {
            id: label
            x: leading.visible ? leading.width + 8 : 0
            width: parent.width - x
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.labelColor
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        radius: 4
        color: item.highlighted ? (item.destructive ? Theme.danger : Theme.accent) : "transparent"
    }
}
