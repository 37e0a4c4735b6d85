import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// One segment of a segmented choice: the selected one is filled with `tint`
// and has no outline. An optional symbol leads the label.
Button {
    id: control

    property bool isSelected: false
    property color tint: Theme.accent
    // A symbol name of the kit's set; empty: text only.
    property string symbol: ""

    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    opacity: down ? 0.72 : (enabled ? 1 : 0.45)
    font: ThemeFont.control
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Item { // qmllint disable deferred-property-id
        // From the label's implicit width, not the row's: the label's own
        // width follows the control's and would close a loop.
        implicitWidth: label.implicitWidth + (leading.visible ? leading.width + row.spacing : 0)
        implicitHeight: Math.max(label.implicitHeight, leading.visible ? leading.height : 0)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5

            SymbolIcon {
                id: leading
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                name: control.symbol
                color: label.color
                knockoutColor: control.isSelected ? control.tint : Theme.surface
                visible: control.symbol !== ""
            }

            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.availableWidth - (leading.visible ? leading.width + row.spacing : 0))
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.isSelected ? Theme.activeButtonText : Theme.textSecondary
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        radius: 6
        color: control.isSelected ? control.tint : Theme.surface
        border.color: Theme.border
        border.width: control.isSelected ? 0 : 1

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
