import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

Item {
    id: root

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row
        x: 4
        y: 10
        width: root.width - 8
        spacing: 0

        Item {
            Layout.preferredWidth: 70
            Layout.preferredHeight: 12
            SkeletonLoader { loaderWidth: 50; loaderHeight: 12 }
        }
        ColumnLayout {
            spacing: 4
            SkeletonLoader { loaderWidth: 200; loaderHeight: 12 }
            SkeletonLoader { loaderWidth: 280; loaderHeight: 8 }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Item {
            Layout.preferredWidth: 160
            Layout.preferredHeight: 12
            SkeletonLoader { anchors.right: parent.right; loaderWidth: 100; loaderHeight: 12 }
        }
        Item {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 12
            SkeletonLoader { anchors.right: parent.right; loaderWidth: 16; loaderHeight: 12 }
        }
    }
}
