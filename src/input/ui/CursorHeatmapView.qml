import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Input

// Where the pointer rested in the range, one display at a time, optionally
// for one app, with the newest clicks as dots.
GlassCard {
    id: card

    required property ScreenContext context

    objectName: "cursorHeatmapCard"

    CursorHeatmapModel {
        id: heatmap
        context: card.context
    }

    ColumnLayout {
        width: card.availableWidth
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Text {
                text: "CURSOR HEATMAP"
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
                color: Theme.textSecondary
            }
            KitBusyIndicator {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                running: heatmap.isLoading && heatmap.hasResult && !heatmap.isRefreshing
                visible: running
            }
            Item { Layout.fillWidth: true }
            KitPopUpPicker {
                objectName: "appPicker"
                Layout.preferredWidth: 200
                visible: heatmap.showsAppPicker
                options: heatmap.appOptions
                value: heatmap.selectedBundleID
                accessibleName: "App"
                onPicked: function(value) { heatmap.pickApp(value) }
            }
            KitPopUpPicker {
                objectName: "screenPicker"
                Layout.preferredWidth: 140
                visible: heatmap.showsScreenPicker
                options: heatmap.screenOptions
                value: heatmap.selectedScreenID
                accessibleName: "Screen"
                onPicked: function(value) { heatmap.pickScreen(value) }
            }
        }

        Text {
            Layout.fillWidth: true
            text: "Where your cursor spent its time. Each square is a 32-pixel grid bin; brighter = more samples. "
                  + "Red dots = click locations."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.textSecondary
        }

        Item {
            id: area
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(360, Math.min(480, Math.round(width * 0.45)))

            readonly property string shown: heatmap.isLoading && !heatmap.hasResult ? "loading"
                                          : heatmap.errorMessage !== "" ? "error"
                                          : heatmap.isEmpty ? "empty" : "canvas"

            KitBusyIndicator {
                anchors.centerIn: parent
                running: area.shown === "loading"
                visible: running
            }

            Text {
                anchors.centerIn: parent
                width: Math.min(parent.width, implicitWidth)
                visible: area.shown === "error"
                text: heatmap.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.warning
            }

            Column {
                objectName: "emptyState"
                anchors.centerIn: parent
                spacing: 8
                visible: area.shown === "empty"

                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    name: "cursorarrow.motionlines"
                    color: Theme.textTertiary
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "No cursor data yet for this range."
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.textTertiary
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Move your cursor — data appears within ~1 minute."
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.textTertiary
                }
            }

            HeatmapCanvas {
                objectName: "heatmapCanvas"
                anchors.fill: parent
                visible: area.shown === "canvas"
                scene: heatmap.scene
                accentColor: Theme.accent
                dangerColor: Theme.danger

                Accessible.role: Accessible.Graphic
                Accessible.name: "Cursor heat map"
            }
        }
    }
}
