import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

Item {
    id: root

    implicitWidth: 160
    implicitHeight: 100

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.withAlpha(Theme.surfaceAlt, 0.7)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            SkeletonLoader { loaderWidth: 24; loaderHeight: 24; cornerRadius: 6 }
            Item { Layout.fillWidth: true }
            SkeletonLoader { loaderWidth: 40; loaderHeight: 16 }
        }
        Item { Layout.fillHeight: true }
        SkeletonLoader { loaderWidth: 60; loaderHeight: 10 }
        SkeletonLoader { loaderWidth: 80; loaderHeight: 20 }
    }
}
