import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.
// A function a user of this component supplies is held in a var property (QML 6.4
// has no function-typed property); calling it is intended.

// A value with − and + buttons ("Retries: 3"), held inside [from, to]. It
// shows `value` as given and reports each step through stepped(). One Tab
// stop: Up or Right steps up, Down or Left steps down.
Control {
    id: control

    property real value: 0
    property real from: 0
    property real to: 100
    property real stepSize: 1
    // The text beside the buttons for a value.
    property var textFromValue: function(value) { return String(value) }
    property string accessibleName: ""

    readonly property bool canStepDown: enabled && StepperValue.stepped(value, stepSize, from, to, -1) !== value
    readonly property bool canStepUp: enabled && StepperValue.stepped(value, stepSize, from, to, 1) !== value

    signal stepped(real value)

    function step(steps) {
        const next = StepperValue.stepped(value, stepSize, from, to, steps)
        if (enabled && next !== value)
            stepped(next)
    }

    implicitWidth: implicitContentWidth
    implicitHeight: 28
    padding: 0
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45

    Keys.onUpPressed: step(1)
    Keys.onRightPressed: step(1)
    Keys.onDownPressed: step(-1)
    Keys.onLeftPressed: step(-1)

    Accessible.role: Accessible.SpinBox
    Accessible.name: accessibleName
    Accessible.description: label.text
    Accessible.onIncreaseAction: step(1)
    Accessible.onDecreaseAction: step(-1)

    component StepButton: AbstractButton {
        id: button
        property string glyph
        width: 22
        height: 22
        focusPolicy: Qt.NoFocus
        autoRepeat: true
        opacity: down ? 0.7 : 1

        Accessible.role: Accessible.Button
        Accessible.name: text

        contentItem: Item {
            // A minus, and a plus from a minus and a bar.
            Rectangle {
                anchors.centerIn: parent
                width: 9
                height: 1.5
                color: button.enabled ? Theme.textPrimary : Theme.disabledText
            }
            Rectangle {
                anchors.centerIn: parent
                width: 1.5
                height: 9
                color: button.enabled ? Theme.textPrimary : Theme.disabledText
                visible: button.glyph === "+"
            }
        }

        background: Rectangle {
            radius: 5
            color: button.hovered && button.enabled ? Theme.surfaceAlt : Theme.surface
            border.width: 1
            border.color: Theme.border
        }
    }

    contentItem: Row { // qmllint disable deferred-property-id
        spacing: 8

        Text {
            id: label
            objectName: "valueLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: control.textFromValue(control.value) // qmllint disable type
            textFormat: Text.PlainText
            font: ThemeFont.control
            color: Theme.textPrimary
        }

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: buttons.width
            height: buttons.height

            Row {
                id: buttons
                spacing: 2

                StepButton {
                    objectName: "decrementButton"
                    glyph: "-"
                    text: "Decrease"
                    enabled: control.canStepDown
                    onClicked: control.step(-1)
                }
                StepButton {
                    objectName: "incrementButton"
                    glyph: "+"
                    text: "Increase"
                    enabled: control.canStepUp
                    onClicked: control.step(1)
                }
            }

            // Around both buttons: the stepper is one Tab stop.
            KitFocusRing {
                targetRadius: 5
                visible: control.visualFocus
            }
        }
    }
}
