import QtQuick
import Kelvra.Kit

// One summary tile: an accent symbol in its muted square, the title in
// small capitals and the value below it.
Item {
    id: tile

    property string symbol
    property string title
    property string value

    implicitWidth: 14 + 28 + 10 + Math.max(titleText.implicitWidth, valueText.implicitWidth) + 14
    implicitHeight: 12 + Math.max(28, column.implicitHeight) + 12

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.neutralSurface
        border.color: Theme.border
        border.width: 1
    }

    Rectangle {
        id: badge
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        radius: 7
        color: Theme.accentMuted

        SymbolIcon {
            anchors.centerIn: parent
            width: 13
            height: 13
            name: tile.symbol
            color: Theme.accent
            knockoutColor: Theme.accentMuted
        }
    }

    Column {
        id: column
        x: badge.x + badge.width + 10
        width: tile.width - x - 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            id: titleText
            width: parent.width
            text: tile.title.toUpperCase()
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 9
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
            color: Theme.textTertiary
        }
        Text {
            id: valueText
            objectName: "tileValue"
            width: parent.width
            text: tile.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 16
            font.weight: Font.Bold
            color: Theme.textPrimary
        }
    }
}
