import QtQuick
import Kelvra.Kit
import Kelvra.Dashboards

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The overview's insights in one line that scrolls by itself (or that the
// user drags, with auto-scroll off): each a sentiment-coloured symbol and its
// sentence, as plain text, on a translucent surface.
TickerScrollView {
    id: ticker

    // {id, icon, text, sentiment}
    property var insights: []

    function sentimentColor(sentiment) {
        return sentiment === "positive" ? Theme.positive : sentiment === "negative" ? Theme.danger : Theme.neutralSignal
    }

    implicitHeight: 36
    speed: 35

    content: Component {
        Row {
            spacing: 12
            rightPadding: ticker.automatic ? 40 : 0 // qmllint disable unqualified
            Repeater {
                model: ticker.insights // qmllint disable unqualified
                Item {
                    id: item
                    required property var modelData
                    readonly property color tint: ticker.sentimentColor(modelData.sentiment) // qmllint disable unqualified
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    implicitWidth: itemRow.implicitWidth + 20
                    implicitHeight: itemRow.implicitHeight + 12

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: Theme.withAlpha(Theme.surface, 0.72)
                        border.color: Theme.withAlpha(Theme.border, 0.6)
                        border.width: 1
                    }
                    Row {
                        id: itemRow
                        anchors.centerIn: parent
                        spacing: 8
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 20
                            height: 20
                            radius: 5
                            color: Theme.withAlpha(item.tint, 0.12)
                            SymbolIcon {
                                anchors.centerIn: parent
                                width: 11
                                height: 11
                                name: item.modelData.icon
                                color: item.tint
                                knockoutColor: Theme.surface
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: item.modelData.text
                            textFormat: Text.PlainText
                            font: ThemeFont.captionMedium
                            color: Theme.textPrimary
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
