import QtQuick
import Kelvra.Kit

// One line of content that scrolls sideways in a seamless loop (automatic) or
// sits in a sideways scroll area the user drags (manual). The content is a
// Component so that a second copy can follow the first.
Item {
    id: root

    property real speed: 35
    property bool automatic: true
    property Component content
    // A ticker that reaches past the page's margins: the dragged content
    // starts and ends this far in, so its first chip lines up with the page
    // instead of sitting cut at the edge.
    property real contentInset: 0
    property alias pauseOnHover: ticker.pauseOnHover
    readonly property alias offset: ticker.offset
    readonly property alias needsScroll: ticker.needsScroll
    // The content is moving now (automatic, too wide, not paused, on screen).
    readonly property alias running: ticker.running
    readonly property bool windowShown: WindowExposure.shown
    // Another application in front: the person works there. Every step
    // redraws the whole window (the software renderer walks every node), a
    // few per cent of a core for a window left open beside the work all day;
    // it moves on when the window is active again.
    property bool windowActive: Window.active

    implicitHeight: 36
    clip: true

    TickerController {
        id: ticker
        speed: root.speed
        availableWidth: root.width
        contentWidth: root.automatic ? first.implicitWidth : 0
        // Nothing ticks while the ticker or its window is out of sight, or
        // while the window is not the active one.
        active: root.automatic && root.visible && root.windowShown && root.windowActive
    }

    Row {
        id: strip
        visible: root.automatic
        spacing: 0
        // Whole pixels: the text stays crisp and each step moves one pixel.
        x: Math.round(ticker.offset)
        height: parent.height

        Loader {
            id: first
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.automatic ? root.content : null
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: root.automatic && ticker.needsScroll
            sourceComponent: root.content
        }
    }

    HoverHandler {
        enabled: root.automatic
        onHoveredChanged: ticker.setHovering(hovered)
    }

    Flickable {
        anchors.fill: parent
        visible: !root.automatic
        interactive: !root.automatic
        flickableDirection: Flickable.HorizontalFlick
        contentWidth: manualCopy.implicitWidth + 2 * root.contentInset
        contentHeight: height
        boundsBehavior: Flickable.StopAtBounds

        Loader {
            id: manualCopy
            objectName: "manualContent"
            x: root.contentInset
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.automatic ? null : root.content
        }
    }

    Component.onCompleted: ticker.appear()
}
