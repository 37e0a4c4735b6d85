pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// A spinning mark for work in progress: eight fading bars, 20 px unless
// sized otherwise (a small mark beside a title is 12 to 14 px).
BusyIndicator {
    id: control

    property color color: Theme.textSecondary
    property string accessibleName: "Loading"
    readonly property bool windowShown: WindowExposure.shown

    implicitWidth: 20
    implicitHeight: 20
    padding: 0

    Accessible.role: Accessible.Indicator
    Accessible.name: accessibleName

    contentItem: Item { // qmllint disable deferred-property-id
        id: spinner
        visible: control.running
        opacity: control.running ? 1 : 0

        Repeater {
            model: 8

            Rectangle {
                id: dot
                required property int index
                x: (spinner.width - width) / 2
                y: 0
                width: Math.max(1.5, spinner.width * 0.1)
                height: spinner.height * 0.28
                radius: width / 2
                color: control.color
                opacity: 0.25 + 0.75 * index / 7
                transform: Rotation {
                    origin.x: dot.width / 2
                    origin.y: spinner.height / 2
                    angle: dot.index * 45
                }
            }
        }

        RotationAnimator on rotation {
            objectName: "spin"
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: control.running && control.visible && control.windowShown
        }
    }
}
