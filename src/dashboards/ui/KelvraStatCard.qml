import QtQuick
import Kelvra.Kit
import Kelvra.Dashboards

// One figure of the overview header: a tinted symbol tile, the value with
// its small upper-case title on one baseline, and a note under them. The
// value keeps to one line and shrinks to 60 % before it is cut.
Item {
    id: card

    property string title
    property string value
    property string detail
    property string icon
    property color color: Theme.accent

    // The width the card's content asks for ("first that fits").
    readonly property real idealWidth: 12 + 20 + 9 + Math.max(valueMetrics.width + 6 + titleText.implicitWidth,
                                                              detailMetrics.width) + 12

    implicitWidth: idealWidth
    implicitHeight: Math.max(50, textBlock.implicitHeight + 18)

    Accessible.role: Accessible.StaticText
    Accessible.name: title + " " + value + " " + detail

    TextMetrics {
        id: valueMetrics
        font: valueText.font
        text: card.value
    }
    TextMetrics {
        id: detailMetrics
        font: detailText.font
        text: card.detail
    }

    // Shadow, surface and hairline.
    Rectangle {
        x: 0
        y: 2
        width: parent.width
        height: parent.height
        radius: 12
        color: Theme.withAlpha(Theme.textPrimary, 0.04)
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
    }

    Rectangle {
        id: tile
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        radius: 5
        color: Theme.withAlpha(card.color, 0.12)
        SymbolIcon {
            anchors.centerIn: parent
            width: 13
            height: 13
            name: card.icon
            color: card.color
            knockoutColor: Theme.surface
        }
    }

    Column {
        id: textBlock
        x: tile.x + tile.width + 9
        width: Math.max(0, card.width - x - 12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Item {
            width: parent.width
            height: valueText.height

            Text {
                id: valueText
                objectName: "statValue"
                width: Math.min(valueMetrics.width + 1, Math.max(0, parent.width - titleText.implicitWidth - 6))
                text: card.value
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 17
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Theme.textPrimary
            }
            Text {
                id: titleText
                x: valueText.width + 6
                anchors.baseline: valueText.baseline
                text: card.title
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 9
                font.weight: Font.DemiBold
                maximumLineCount: 1
                color: Theme.textTertiary
            }
        }

        Text {
            id: detailText
            width: Math.min(detailMetrics.width + 1, parent.width)
            text: card.detail
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 9
            font.weight: Font.Medium
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.textSecondary
        }
    }
}
