import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// The rules table's tick box: a plain button drawn as "square", or
// "checkmark.square.fill" in the accent colour while ticked.
AbstractButton {
    id: box

    property bool isChecked: false
    property string accessibleName

    implicitWidth: 18
    implicitHeight: 18
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: isChecked
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            name: box.isChecked ? "checkmark.square.fill" : "square"
            color: box.isChecked ? Theme.accent : (box.hovered ? Theme.textSecondary : Theme.textTertiary)
            opacity: box.down ? 0.7 : 1
        }
    }
    background: KitFocusRing {
        targetRadius: 4
        visible: box.visualFocus
    }
}
