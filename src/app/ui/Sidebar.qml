pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// Destinations in titled sections; the row of the shown screen is marked.
Rectangle {
    id: sidebar
    color: Theme.surface

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 16
        contentHeight: column.implicitHeight
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 14

            Text {
                x: 20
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
                    width: column.width
                    spacing: 2

                    Text {
                        x: 20
                        bottomPadding: 4
                        text: section.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        font.capitalization: Font.AllUppercase
                        font.letterSpacing: 0.6
                        color: Theme.textTertiary
                    }

                    Repeater {
                        model: section.modelData.destinations
                        delegate: AbstractButton {
                            id: row
                            required property var modelData
                            readonly property bool selected: KelvraApp.navigation.selectedDestination === modelData.destination // qmllint disable unqualified
                            objectName: "sidebar." + modelData.destination
                            x: 10
                            width: column.width - 20
                            height: 32
                            hoverEnabled: true
                            onClicked: KelvraApp.navigation.selectedDestination = modelData.destination // qmllint disable unqualified
                            background: Rectangle {
                                radius: 8
                                color: row.selected ? Theme.withAlpha(Theme.accent, 0.16)
                                                    : (row.hovered ? Theme.neutralSurface : "transparent")
                            }
                            contentItem: Row {
                                leftPadding: 10
                                spacing: 10
                                SymbolIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 14
                                    height: 14
                                    name: row.modelData.icon
                                    color: row.selected ? Theme.accent : Theme.textSecondary
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.title
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: row.selected ? Theme.textPrimary : Theme.textSecondary
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
