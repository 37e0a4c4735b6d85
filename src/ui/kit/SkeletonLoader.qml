import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// A shimmering placeholder bar. Without a loaderWidth it takes the width its
// layout slot offers.
Item {
    id: root

    property real loaderWidth: -1
    property real loaderHeight: 12
    property real cornerRadius: 4
    property bool isAnimating: false
    // Where the bright band of the sweep stands, 0 (leading) to 1 (trailing).
    property real sweep
    readonly property bool windowShown: WindowExposure.shown

    implicitWidth: loaderWidth >= 0 ? loaderWidth : 0
    implicitHeight: loaderHeight
    Layout.fillWidth: loaderWidth < 0
    Layout.preferredWidth: loaderWidth >= 0 ? loaderWidth : -1
    Layout.preferredHeight: loaderHeight

    Rectangle {
        anchors.centerIn: parent
        width: root.loaderWidth >= 0 ? root.loaderWidth : parent.width
        height: root.loaderHeight
        radius: root.cornerRadius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.withAlpha(Theme.textTertiary, 0.15) }
            GradientStop { position: root.sweep; color: Theme.withAlpha(Theme.textTertiary, 0.25) }
            GradientStop { position: 1; color: Theme.withAlpha(Theme.textTertiary, 0.15) }
        }
    }

    // Back and forth for as long as the loader is on screen (its window too).
    SequentialAnimation on sweep {
        objectName: "shimmer"
        running: root.isAnimating && root.visible && root.windowShown
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1200; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 1200; easing.type: Easing.InOutQuad }
    }

    Component.onCompleted: isAnimating = true
}
