pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// Destinations in titled sections; the row of the shown screen is marked.
// Compact (a narrow window, a half-screen tile): a rail of the destinations'
// symbols, each named by its tooltip, so the screen keeps the width.
Rectangle {
    id: sidebar

    property bool compact: false
    readonly property real preferredWidth: compact ? 60 : 232

    color: Theme.surface

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 16
        contentHeight: column.implicitHeight
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: sidebar.compact ? 8 : 14

            Text {
                x: 20
                visible: !sidebar.compact
                text: "kelvra"
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 13
                font.weight: Font.Bold
                color: Theme.textSecondary
            }

            Repeater {
                model: KelvraApp.visibleSections // qmllint disable unqualified
                delegate: Column {
                    id: section
                    required property var modelData
                    required property int index
                    width: column.width
                    spacing: 2

                    Text {
                        x: 20
                        visible: !sidebar.compact
                        bottomPadding: 4
                        text: section.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        font.capitalization: Font.AllUppercase
                        font.letterSpacing: 0.6
                        color: Theme.textTertiary
                    }
                    // The rail parts its sections with a hairline.
                    Rectangle {
                        x: 16
                        visible: sidebar.compact && section.index > 0
                        width: column.width - 32
                        height: 1
                        color: Theme.border
                    }
                    Item {
                        visible: sidebar.compact && section.index > 0
                        width: 1
                        height: 6
                    }

                    Repeater {
                        model: section.modelData.destinations
                        delegate: AbstractButton {
                            id: row
                            required property var modelData
                            readonly property bool selected: KelvraApp.navigation.selectedDestination === modelData.destination // qmllint disable unqualified
                            objectName: "sidebar." + modelData.destination
                            x: sidebar.compact ? (column.width - width) / 2 : 10
                            width: sidebar.compact ? 40 : column.width - 20
                            height: sidebar.compact ? 36 : 32
                            hoverEnabled: true
                            onClicked: KelvraApp.navigation.selectedDestination = modelData.destination // qmllint disable unqualified
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.title
                            background: Rectangle {
                                radius: 8
                                color: row.selected ? Theme.withAlpha(Theme.accent, 0.16)
                                                    : (row.hovered ? Theme.neutralSurface : "transparent")
                            }
                            contentItem: Item {
                                SymbolIcon {
                                    x: sidebar.compact ? (parent.width - width) / 2 : 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: sidebar.compact ? 16 : 14
                                    height: width
                                    name: row.modelData.icon
                                    color: row.selected ? Theme.accent : Theme.textSecondary
                                }
                                Text {
                                    x: 34
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: !sidebar.compact
                                    text: row.modelData.title
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: row.selected ? Theme.textPrimary : Theme.textSecondary
                                }
                            }
                            // Beside the rail, where it hides nothing the pointer is after.
                            KitToolTip {
                                x: row.width + 8
                                y: (row.height - implicitHeight) / 2
                                visible: sidebar.compact && row.hovered
                                text: row.modelData.title
                            }
                        }
                    }
                }
            }
        }
    }
}
