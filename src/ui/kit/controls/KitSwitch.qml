import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// An on/off switch with an optional label at its right. It shows `isOn` as
// given and never keeps a state of its own: a click, a drag, Space or Enter
// reports the wanted state through toggledTo(), the owner stores it, and the
// binding of `isOn` shows the result. A change the owner refuses springs back.
Switch {
    id: control

    property bool isOn: false
    // For screen readers when the switch has no visible label.
    property string accessibleName: text
    property color tint: Theme.accent

    signal toggledTo(bool isOn)

    function requestToggle() {
        if (enabled)
            toggledTo(!isOn)
    }

    checked: isOn
    padding: 0
    // Without a label the control is as wide as its indicator, so a layout
    // never squeezes the indicator out of its place.
    implicitWidth: Math.max(implicitIndicatorWidth, implicitContentWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    spacing: 8
    font: ThemeFont.control
    opacity: enabled ? 1 : 0.45
    // The user's toggle has flipped `checked`: show the owner's value again
    // and pass the wish on.
    onToggled: {
        const wanted = checked
        checked = Qt.binding(function() { return control.isOn })
        toggledTo(wanted)
    }
    Keys.onReturnPressed: requestToggle()
    Keys.onEnterPressed: requestToggle()

    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.onToggleAction: requestToggle()
    Accessible.onPressAction: requestToggle()

    indicator: Rectangle {
        objectName: "track"
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 34
        implicitHeight: 20
        radius: height / 2
        color: control.checked ? control.tint : Theme.borderStrong
        opacity: control.down ? 0.8 : 1

        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            width: parent.height - 4
            height: width
            radius: width / 2
            color: Theme.activeButtonText
            border.width: 1
            border.color: Theme.withAlpha(Theme.textPrimary, 0.08)

            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
        }

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }

    // Without a label the content is the track's room, so the switch keeps
    // its width in a layout.
    contentItem: Text {
        leftPadding: control.indicator.width + (control.text === "" ? 0 : control.spacing)
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
