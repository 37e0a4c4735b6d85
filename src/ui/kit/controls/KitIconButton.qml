import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A borderless button that is one symbol (a row's delete, a disclosure
// chevron) with its tooltip; the neutral surface shows under hover and press.
Button {
    id: control

    // A symbol name of the kit's set.
    property string symbol: ""
    property color color: Theme.textSecondary
    property real symbolSize: 14
    property string toolTipText: ""
    property string accessibleName: toolTipText

    padding: 5
    implicitWidth: symbolSize + leftPadding + rightPadding
    implicitHeight: symbolSize + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.45
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: control.symbolSize
            height: control.symbolSize
            name: control.symbol
            color: control.color
        }
    }

    background: Rectangle {
        radius: 5
        color: control.down ? Theme.neutralSurface
                            : (control.hovered ? Theme.withAlpha(Theme.neutralSurface, 0.6) : "transparent")

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }

    KitToolTip {
        visible: control.hovered && control.toolTipText !== ""
        text: control.toolTipText
    }
}
