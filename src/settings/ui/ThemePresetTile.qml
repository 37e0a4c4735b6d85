import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// One theme preset: its name over six swatches of its own palette; the
// tile itself is drawn in the current theme.
AbstractButton {
    id: tile

    property string presetId
    property bool selected: false
    readonly property string presetName: Theme.palette.presetTitle(presetId)
    // The name's width as drawn, whatever width the tile gets.
    readonly property real titleWidth: title.implicitWidth

    objectName: "themePreset." + presetId
    implicitHeight: Math.max(72, column.implicitHeight + 24)
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Use %1 theme").arg(presetName)

    background: Rectangle {
        radius: 6
        color: tile.selected ? Theme.accentMuted : Theme.withAlpha(Theme.surfaceAlt, 0.62)
        border.width: tile.selected ? 1.5 : 1
        border.color: tile.selected ? Theme.accent : Theme.border
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        KitFocusRing {
            targetRadius: parent.radius
            visible: tile.visualFocus
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        Column {
            id: column
            x: 12
            y: 12
            width: tile.width - 24
            spacing: 12

            Text {
                id: title
                width: parent.width
                text: tile.presetName
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Row {
                spacing: 4
                Repeater {
                    model: Theme.palette.previewSwatches(tile.presetId)
                    delegate: Rectangle {
                        required property color modelData
                        width: 11
                        height: 11
                        radius: 5.5
                        color: modelData
                        border.width: 1
                        border.color: Theme.withAlpha(Theme.borderStrong, 0.55)
                    }
                }
            }
        }
    }
}
