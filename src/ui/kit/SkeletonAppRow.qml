import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

Item {
    id: root

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 16 + 3

    RowLayout {
        id: row
        x: 4
        y: 8
        width: root.width - 8
        spacing: 0

        Item {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 12
            SkeletonLoader { loaderWidth: 20; loaderHeight: 12 }
        }
        SkeletonLoader { loaderWidth: 120; loaderHeight: 12 }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Item {
            Layout.preferredWidth: 80
            Layout.preferredHeight: 12
            SkeletonLoader { anchors.right: parent.right; loaderWidth: 50; loaderHeight: 12 }
        }
        Item {
            Layout.preferredWidth: 52
            Layout.preferredHeight: 12
            SkeletonLoader { anchors.right: parent.right; loaderWidth: 24; loaderHeight: 12 }
        }
        Item {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 12
            SkeletonLoader { anchors.right: parent.right; loaderWidth: 36; loaderHeight: 12 }
        }
    }

    // The share bar: always 30 % of the row's width.
    SkeletonLoader {
        objectName: "shareBar"
        y: row.y + row.height + 8
        loaderWidth: root.width * 0.3
        loaderHeight: 3
        cornerRadius: 2
    }
}
