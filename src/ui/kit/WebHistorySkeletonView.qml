import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// The web-history screen's placeholder while its first data loads.
ColumnLayout {
    id: root

    spacing: 24
    opacity: 0
    scale: 0.98

    RowLayout {
        spacing: 12
        Repeater {
            model: 4
            SkeletonPill {}
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 8
            SkeletonLoader { loaderWidth: 14; loaderHeight: 14 }
            SkeletonLoader { loaderWidth: 200; loaderHeight: 14 }
            Item { Layout.fillWidth: true }
        }

        GlassCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                    Layout.bottomMargin: 8
                    Item { Layout.preferredWidth: 70; Layout.preferredHeight: 10; SkeletonLoader { loaderWidth: 40; loaderHeight: 10 } }
                    SkeletonLoader { loaderWidth: 80; loaderHeight: 10 }
                    Item { Layout.fillWidth: true }
                    Item { Layout.preferredWidth: 160; Layout.preferredHeight: 10; SkeletonLoader { anchors.right: parent.right; loaderWidth: 50; loaderHeight: 10 } }
                    Item { Layout.preferredWidth: 36; Layout.preferredHeight: 10; SkeletonLoader { anchors.right: parent.right; loaderWidth: 24; loaderHeight: 10 } }
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.withAlpha(Theme.borderStrong, 0.3) }
                Repeater {
                    model: 8
                    ColumnLayout {
                        id: tableRow
                        required property int index
                        Layout.fillWidth: true
                        spacing: 0
                        SkeletonTableRow { Layout.fillWidth: true }
                        Rectangle {
                            objectName: "rowDivider"
                            visible: tableRow.index < 7
                            Layout.fillWidth: true
                            Layout.preferredHeight: 0.5
                            color: Theme.border
                        }
                    }
                }
            }
        }
    }

    ParallelAnimation {
        id: entrance
        NumberAnimation { target: root; property: "opacity"; to: 1; duration: 200 }
        NumberAnimation { target: root; property: "scale"; to: 1; duration: 200; easing.type: Easing.OutQuad }
    }
    Component.onCompleted: entrance.start()
}
