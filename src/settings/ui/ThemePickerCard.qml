pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// The colour themes: the title block beside a grid of preset tiles, as
// many columns of at least 118 px (and of the longest preset name) as fit.
// Where not even two columns fit beside the title, the title goes on top.
GridLayout {
    id: card

    required property InterfacePreferences preferences
    // The tiles' own titles measure the widest name, as they draw it: font
    // metrics of the same family can come out narrower than the rendered
    // semibold, which cut "Graphite Violet" short in tiles that had room.
    // Kept as tiles come and go: a binding over tiles.itemAt() saw no tile of
    // a pane built a slice at a time.
    property real widestTitle: 0
    function measureTitles() {
        let widest = 0
        for (let i = 0; i < tiles.count; ++i) {
            const tile = tiles.itemAt(i)
            if (tile)
                widest = Math.max(widest, tile.titleWidth)
        }
        widestTitle = widest
    }
    readonly property real minimumTile: Math.max(118, Math.ceil(widestTitle) + 24)
    readonly property bool stacked: width < 250 + 16 + 2 * minimumTile + 12

    columns: stacked ? 1 : 2
    columnSpacing: 16
    rowSpacing: 14

    Column {
        Layout.preferredWidth: card.stacked ? card.width : 250
        Layout.alignment: Qt.AlignTop
        spacing: 4

        Text {
            width: parent.width
            text: qsTr("Color Theme")
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }
        Text {
            width: parent.width
            text: qsTr("Choose the color system used across surfaces, controls, charts, and heatmaps.")
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }

    Grid {
        id: grid
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        columns: Math.max(1, Math.floor((width + columnSpacing) / (card.minimumTile + columnSpacing)))
        columnSpacing: 12
        rowSpacing: 12
        readonly property real tileWidth: (width - (columns - 1) * columnSpacing) / columns

        Repeater {
            id: tiles
            model: Theme.presetIds
            onCountChanged: card.measureTitles()
            onItemAdded: card.measureTitles()
            onItemRemoved: card.measureTitles()
            delegate: ThemePresetTile {
                required property string modelData
                width: grid.tileWidth
                onTitleWidthChanged: card.measureTitles()
                presetId: modelData
                selected: card.preferences.selectedThemePreset === modelData
                onClicked: card.preferences.selectThemePreset(modelData)
            }
        }
    }
}
