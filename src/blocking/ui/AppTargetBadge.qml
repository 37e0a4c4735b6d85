import QtQuick
import Kelvra.Kit
import Kelvra.Blocking

// An app block's round badge.
Item {
    id: badge

    property bool compact: false

    implicitWidth: compact ? 22 : 26
    implicitHeight: implicitWidth

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.accentMuted
        opacity: badge.compact ? 0.75 : 1
    }

    SymbolIcon {
        anchors.centerIn: parent
        width: badge.compact ? 12 : 14
        height: width
        name: "app.badge"
        color: Theme.accent
    }
}
