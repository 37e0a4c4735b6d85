import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A surface-coloured block with a hairline border.
Button {
    id: control

    // A symbol name of the kit's set that leads the label; empty: text only.
    property string symbol: ""
    // A destructive action's label takes `danger`.
    property color labelColor: Theme.textPrimary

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

    contentItem: Item {
        // From the label's implicit width: its own width follows the button's.
        implicitWidth: label.implicitWidth + (leading.visible ? leading.width + row.spacing : 0)
        implicitHeight: label.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            SymbolIcon {
                id: leading
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                name: control.symbol
                color: label.color
                visible: control.symbol !== ""
            }

            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.availableWidth - (leading.visible ? leading.width + row.spacing : 0))
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.labelColor
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }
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
