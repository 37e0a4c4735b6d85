import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// The inverted block: page-coloured text on a text-coloured fill.
Button {
    id: control

    // The confirmation of a destructive action fills with `danger`.
    property color fillColor: Theme.textPrimary
    property color labelColor: Theme.background

    // A symbol name of the kit's set that leads the label; empty: text only.
    property string symbol: ""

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
        color: control.fillColor

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
