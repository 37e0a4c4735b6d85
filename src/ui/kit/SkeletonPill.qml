import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

Item {
    id: root

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        x: 14
        y: 12
        width: root.width - 28
        spacing: 10

        Rectangle {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            radius: 7
            color: Theme.withAlpha(Theme.textTertiary, 0.15)
        }
        ColumnLayout {
            spacing: 4
            SkeletonLoader { loaderWidth: 60; loaderHeight: 8 }
            SkeletonLoader { loaderWidth: 40; loaderHeight: 14 }
        }
        Item { Layout.fillWidth: true }
    }
}
