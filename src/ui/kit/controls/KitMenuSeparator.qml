import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A hairline between groups of a KitContextMenu's items.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    leftPadding: 6
    rightPadding: 6

    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.border
    }
}
