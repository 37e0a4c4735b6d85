import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// A horizontal slider over [from, to] in steps of `stepSize`. It shows `value`
// as given; a drag or an arrow key reports each new position through moved()
// (live while dragging), and after the drag the handle follows `value` again,
// so a value the owner changes or refuses shows at once.
Control {
    id: control

    property real value: 0
    property real from: 0
    property real to: 1
    property real stepSize: 0
    property string accessibleName: ""
    readonly property bool pressed: slider.pressed

    signal moved(real value)

    implicitWidth: 200
    implicitHeight: 20
    padding: 0
    opacity: enabled ? 1 : 0.45

    contentItem: Slider { // qmllint disable deferred-property-id
        id: slider
        objectName: "slider"

        from: control.from
        to: control.to
        stepSize: control.stepSize
        snapMode: control.stepSize > 0 ? Slider.SnapAlways : Slider.NoSnap
        value: control.value
        focusPolicy: Qt.StrongFocus
        padding: 0

        onMoved: {
            control.moved(value)
            if (!pressed)
                value = Qt.binding(function() { return control.value })
        }
        onPressedChanged: {
            if (!pressed)
                value = Qt.binding(function() { return control.value })
        }

        Accessible.role: Accessible.Slider
        Accessible.name: control.accessibleName

        background: Item { // qmllint disable deferred-property-id
            implicitWidth: 200
            implicitHeight: 20

            Rectangle {
                id: track
                x: slider.leftPadding + handle.width / 2
                y: (parent.height - height) / 2
                width: parent.width - handle.width
                height: 4
                radius: 2
                color: Theme.neutralSurface
                border.width: 1
                border.color: Theme.border

                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: Theme.accent
                }
            }
        }

        handle: Rectangle { // qmllint disable deferred-property-id
            id: handle
            objectName: "handle"
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + (slider.availableHeight - height) / 2
            implicitWidth: 16
            implicitHeight: 16
            radius: 8
            color: slider.pressed ? Theme.surfaceAlt : Theme.surface
            border.width: 1
            border.color: Theme.borderStrong

            KitFocusRing {
                targetRadius: parent.radius
                visible: slider.visualFocus
            }
        }
    }
}
