import QtQuick
import Kelvra.Kit
import Kelvra.Dashboards

// A chart card of the overview and the review: a numbered title and a
// one-line subtitle over a body of fixed height. With `clickable`, the whole
// card, empty areas included, opens a screen (clicked) and shows its help
// after a pause, unless its chart is showing a read-out.
Item {
    id: root

    property string title
    property string subtitle
    property string helpText
    property real bodyHeight: 150
    property real minimumHeight: 226
    property bool clickable: true
    property bool suppressHelp: false
    default property alias body: bodyItem.data
    readonly property real bodyWidth: bodyItem.width

    signal clicked()

    implicitWidth: 320
    implicitHeight: Math.max(minimumHeight, card.implicitHeight)

    GlassCard {
        id: card
        width: root.width
        height: root.height

        Column {
            width: card.availableWidth
            spacing: 12

            Column {
                width: parent.width
                spacing: 3
                SectionTitle {
                    width: parent.width
                    text: root.title
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: root.subtitle
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textTertiary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }

            Item {
                id: bodyItem
                objectName: "chartBody"
                width: parent.width
                height: root.bodyHeight
            }
        }
    }

    TapHandler {
        enabled: root.clickable
        onTapped: root.clicked()
    }
    HoverHandler {
        id: hover
        enabled: root.clickable
        cursorShape: Qt.PointingHandCursor
    }
    KitToolTip {
        visible: root.clickable && hover.hovered && !root.suppressHelp && root.helpText.length > 0
        text: root.helpText
    }
}
