import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A check box with an optional label at its right. Like KitSwitch it shows
// `isChecked` (partly checked, for "some of a list", with
// `isPartiallyChecked`) as given and reports the wanted state through
// toggledTo(); a partly checked box asks to become checked.
CheckBox {
    id: control

    property bool isChecked: false
    property bool isPartiallyChecked: false
    // For screen readers when the box has no visible label.
    property string accessibleName: text

    signal toggledTo(bool isChecked)

    function shownState() {
        return isChecked ? Qt.Checked : (isPartiallyChecked ? Qt.PartiallyChecked : Qt.Unchecked)
    }
    function requestToggle() {
        if (enabled)
            toggledTo(!isChecked)
    }

    checkState: shownState()
    padding: 0
    // Without a label the control is as wide as its indicator, so a layout
    // never squeezes the indicator out of its place.
    implicitWidth: Math.max(implicitIndicatorWidth, implicitContentWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    spacing: 8
    font: ThemeFont.control
    opacity: enabled ? 1 : 0.45
    // The user's toggle has changed the state: show the owner's value again
    // and pass the wish on.
    onToggled: {
        checkState = Qt.binding(shownState)
        toggledTo(!isChecked)
    }
    Keys.onReturnPressed: requestToggle()
    Keys.onEnterPressed: requestToggle()

    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.onToggleAction: requestToggle()
    Accessible.onPressAction: requestToggle()

    indicator: Rectangle {
        objectName: "box"
        readonly property bool filled: control.checkState !== Qt.Unchecked

        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 4
        color: filled ? Theme.accent : Theme.surface
        border.width: filled ? 0 : 1
        border.color: Theme.borderStrong
        opacity: control.down ? 0.8 : 1

        SymbolIcon {
            anchors.centerIn: parent
            width: 10
            height: 10
            name: "checkmark"
            color: Theme.activeButtonText
            visible: control.checkState === Qt.Checked
        }

        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 2
            radius: 1
            color: Theme.activeButtonText
            visible: control.checkState === Qt.PartiallyChecked
        }

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }

    contentItem: Text {
        leftPadding: control.text === "" ? 0 : control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        visible: control.text !== ""
    }
}
