pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Dashboards

// The details screen's right column: the summary of the loaded sessions,
// the most frequent app-to-app switches and the context switches of the
// whole filter (these arrive on their own after the timeline).
Flickable {
    id: root

    property var model  // the KelvraDetailsViewModel
    property AppIconProvider provider: null

    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    component Heading: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.sectionTitle.family
        font.pixelSize: 14
        font.weight: Font.DemiBold
        font.letterSpacing: 1
        color: Theme.textSecondary
    }

    Column {
        id: column
        width: root.width
        spacing: 16

        Column {
            width: parent.width
            spacing: 8
            Heading { text: "SUMMARY" }
            Column {
                width: parent.width
                spacing: 6
                FigureRow { width: parent.width; label: "Total Sessions"; value: root.model.totalSessionsText }
                FigureRow { width: parent.width; label: "Total Time"; value: root.model.totalTimeText }
                FigureRow { width: parent.width; label: "Avg Session"; value: root.model.averageSessionText }
                FigureRow { width: parent.width; label: "Unique Apps"; value: root.model.uniqueAppsText }
            }
        }

        Row {
            visible: root.model.isLoadingAnalytics
            spacing: 8
            KitBusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                running: parent.visible
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Loading analytics\u2026"
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
            }
        }

        Column {
            objectName: "transitions"
            visible: root.model.transitions.length > 0
            width: parent.width
            spacing: 8
            Heading { text: "TOP TRANSITIONS" }
            Repeater {
                model: root.model.transitions
                RowLayout {
                    id: transition
                    required property var modelData
                    // Each name takes what it needs, up to half the room the
                    // icons, the arrow and the count leave: long identifiers
                    // shorten only when the column is narrow.
                    readonly property real nameRoom: Math.max(24, (width - 2 * 12 - 8 - count.implicitWidth
                                                                   - 6 * spacing) / 2)
                    width: parent.width
                    height: 16 + 4
                    spacing: 4
                    AppIconView { provider: root.provider; bundleID: transition.modelData.fromApp; size: 12 }
                    AppNameText {
                        Layout.preferredWidth: Math.min(transition.nameRoom, implicitWidth)
                        horizontalAlignment: Text.AlignRight
                        provider: root.provider
                        rawName: transition.modelData.fromApp
                        // An identifier keeps both ends: "org.gno…Terminal".
                        elide: Text.ElideMiddle
                        font: Qt.font({ family: ThemeFont.body.family, pixelSize: 10, weight: Font.Medium })
                        color: Theme.textPrimary
                    }
                    SymbolIcon {
                        Layout.preferredWidth: 8
                        Layout.preferredHeight: 8
                        name: "arrow.right"
                        color: Theme.textTertiary
                    }
                    AppIconView { provider: root.provider; bundleID: transition.modelData.toApp; size: 12 }
                    AppNameText {
                        Layout.preferredWidth: Math.min(transition.nameRoom, implicitWidth)
                        provider: root.provider
                        rawName: transition.modelData.toApp
                        elide: Text.ElideMiddle
                        font: Qt.font({ family: ThemeFont.body.family, pixelSize: 10, weight: Font.Medium })
                        color: Theme.textPrimary
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        id: count
                        text: transition.modelData.countText
                        textFormat: Text.PlainText
                        font: ThemeFont.caption
                        color: Theme.textTertiary
                    }
                }
            }
        }

        Column {
            objectName: "contextSwitches"
            visible: root.model.hasContextSwitches
            width: parent.width
            spacing: 8
            Heading { text: "CONTEXT SWITCHES" }
            Column {
                width: parent.width
                spacing: 6
                FigureRow { width: parent.width; label: "Total Switches"; value: root.model.totalSwitchesText }
                FigureRow { width: parent.width; label: "Peak Hour"; value: root.model.peakHourText }
                FigureRow { width: parent.width; label: "Peak Switches"; value: root.model.peakSwitchesText }
            }
        }
    }
}
