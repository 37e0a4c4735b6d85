import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// The overview's placeholder while its first data loads.
ColumnLayout {
    id: root

    spacing: 24
    opacity: 0
    scale: 0.98

    GridLayout {
        Layout.fillWidth: true
        columns: 4
        columnSpacing: 12
        rowSpacing: 12
        Repeater {
            model: 8
            SkeletonInsightCard { Layout.fillWidth: true; Layout.minimumWidth: 10 }
        }
    }

    GlassCard {
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: 12
            SkeletonLoader { loaderWidth: 80; loaderHeight: 12 }
            SkeletonBarChart { Layout.fillWidth: true; barCount: 8 }
        }
    }

    SkeletonLoader { loaderWidth: 100; loaderHeight: 12 }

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
                Item { Layout.preferredWidth: 28; Layout.preferredHeight: 10; SkeletonLoader { loaderWidth: 20; loaderHeight: 10 } }
                SkeletonLoader { loaderWidth: 30; loaderHeight: 10 }
                Item { Layout.fillWidth: true }
                Item { Layout.preferredWidth: 80; Layout.preferredHeight: 10; SkeletonLoader { anchors.right: parent.right; loaderWidth: 40; loaderHeight: 10 } }
                Item { Layout.preferredWidth: 52; Layout.preferredHeight: 10; SkeletonLoader { anchors.right: parent.right; loaderWidth: 30; loaderHeight: 10 } }
                Item { Layout.preferredWidth: 48; Layout.preferredHeight: 10; SkeletonLoader { anchors.right: parent.right; loaderWidth: 20; loaderHeight: 10 } }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.withAlpha(Theme.borderStrong, 0.3) }
            Repeater {
                model: 6
                ColumnLayout {
                    id: appRow
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    SkeletonAppRow { Layout.fillWidth: true }
                    Rectangle {
                        objectName: "rowDivider"
                        visible: appRow.index < 5
                        Layout.fillWidth: true
                        Layout.preferredHeight: 0.5
                        color: Theme.border
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 16

        GlassCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                width: parent.width
                spacing: 12
                SkeletonLoader { loaderWidth: 120; loaderHeight: 12 }
                Repeater {
                    model: 7
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        SkeletonLoader { loaderWidth: 28; loaderHeight: 12 }
                        SkeletonLoader { loaderHeight: 14 }
                        SkeletonLoader { loaderWidth: 48; loaderHeight: 10 }
                    }
                }
            }
        }
        GlassCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                width: parent.width
                spacing: 12
                SkeletonLoader { loaderWidth: 120; loaderHeight: 12 }
                Repeater {
                    model: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        SkeletonLoader { loaderWidth: 18; loaderHeight: 12 }
                        SkeletonLoader { loaderWidth: 60; loaderHeight: 12 }
                        SkeletonLoader { loaderWidth: 12; loaderHeight: 12 }
                        SkeletonLoader { loaderWidth: 60; loaderHeight: 12 }
                        Item { Layout.fillWidth: true }
                        SkeletonLoader { loaderWidth: 24; loaderHeight: 12 }
                    }
                }
            }
        }
    }

    // Comes in scaled from 98 % with a fade.
    ParallelAnimation {
        id: entrance
        NumberAnimation { target: root; property: "opacity"; to: 1; duration: 200 }
        NumberAnimation { target: root; property: "scale"; to: 1; duration: 200; easing.type: Easing.OutQuad }
    }
    Component.onCompleted: entrance.start()
}
