import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// Placeholder bars of a fixed height pattern, sharing the width equally.
Item {
    id: root

    property int barCount: 8

    implicitWidth: 200
    implicitHeight: 200

    RowLayout {
        id: bars
        objectName: "bars"
        x: 0
        y: 20
        width: root.width
        height: 180
        spacing: 8

        Repeater {
            model: Math.max(0, root.barCount)
            SkeletonLoader {
                required property int index
                Layout.alignment: Qt.AlignBottom
                loaderHeight: Kit.skeletonBarHeight(index)
                cornerRadius: 2
            }
        }
    }
}
