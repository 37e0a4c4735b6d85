import QtQuick
import Kelvra.Kit
import Kelvra.Blocking

// A website's round badge: its own icon on a tinted circle, or the globe
// until (or unless) an icon is found. The icon comes from the favicon image
// provider in the scope of `destination`; a new host shows the globe until
// its own icon arrives, and a late answer for the old one is not shown.
Item {
    id: badge

    property string host
    property bool compact: false
    property string destination: "blocking"

    readonly property real badgeSize: compact ? 22 : 26
    readonly property real iconSize: compact ? 15 : 18
    // No icon arrives as an empty image.
    readonly property bool showsIcon: icon.status === Image.Ready && icon.implicitWidth > 0

    implicitWidth: badgeSize
    implicitHeight: badgeSize

    Accessible.role: Accessible.Graphic
    Accessible.name: host

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.accentMuted
        opacity: badge.compact ? 0.75 : 1
    }

    Image {
        id: icon
        objectName: "faviconImage"
        anchors.centerIn: parent
        width: badge.iconSize
        height: badge.iconSize
        sourceSize.width: 36
        sourceSize.height: 36
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: true
        source: badge.host !== "" ? "image://favicon/" + badge.destination + "/" + badge.host : ""
        visible: badge.showsIcon
    }

    SymbolIcon {
        objectName: "faviconGlobe"
        anchors.centerIn: parent
        width: badge.compact ? 12 : 14
        height: width
        name: "globe"
        color: Theme.accent
        visible: !badge.showsIcon
    }

    HoverHandler {
        id: hover
    }

    KitToolTip {
        visible: hover.hovered && badge.host !== ""
        text: badge.host
    }
}
