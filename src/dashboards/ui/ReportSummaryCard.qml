import QtQuick
import Kelvra.Kit
import Kelvra.Dashboards

// One summary card of the reports screen: a letter-spaced title, the figure
// (one line, shrinking to 60 % before it is cut) and a sub-label in the
// card's own colour.
Item {
    id: card

    property string title
    property string value
    property string detail
    property color color: Theme.accent

    implicitHeight: column.implicitHeight + 28

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
    }

    Column {
        id: column
        x: 16
        y: 14
        width: card.width - 32
        spacing: 6

        Text {
            text: card.title
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 9
            font.bold: true
            font.letterSpacing: 1
            color: Theme.textTertiary
        }
        Text {
            objectName: "cardValue"
            width: parent.width
            text: card.value
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 18
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.textPrimary
        }
        Text {
            objectName: "cardDetail"
            width: parent.width
            text: card.detail
            textFormat: Text.PlainText
            font: ThemeFont.caption
            maximumLineCount: 1
            elide: Text.ElideRight
            color: card.color
        }
    }
}
