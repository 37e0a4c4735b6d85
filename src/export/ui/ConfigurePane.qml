pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// Export Mode, Formats and Data Sections: what goes into the export.
ColumnLayout {
    id: pane

    required property ExportsViewModel viewModel
    readonly property ExportConfigurePane configure: viewModel.configure
    // At the window's narrowest the cards get fewer columns.
    readonly property bool compact: width < 640
    // Inside the cards' padding; cells are sized from it, not from their grid.
    readonly property real innerWidth: width - 32
    function cellWidth(columns, spacing) {
        return Math.floor((innerWidth - (columns - 1) * spacing) / columns)
    }

    spacing: 16

    ExportCard {
        Layout.fillWidth: true

        SectionTitle {
            text: qsTr("Export Mode")
        }

        GridLayout {
            Layout.fillWidth: true
            columns: pane.compact ? 1 : 3
            rowSpacing: 8
            columnSpacing: 12

            Repeater {
                model: pane.configure.modeCards
                delegate: ChoiceCard {
                    id: modeCard
                    required property string key
                    required property string title
                    required property string subtitle
                    required property string symbol
                    required property bool selected
                    objectName: "modeCard_" + key
                    Layout.preferredWidth: pane.cellWidth(pane.compact ? 1 : 3, 12)
                    Layout.fillHeight: true
                    isSelected: selected
                    onClicked: pane.configure.selectExportMode(key)
                    Accessible.name: title

                    contentItem: RowLayout {
                        spacing: 12
                        ChoiceBadge {
                            Layout.alignment: Qt.AlignTop
                            badgeSymbol: modeCard.symbol
                            isSelected: modeCard.selected
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 4
                            Text {
                                Layout.fillWidth: true
                                text: modeCard.title
                                textFormat: Text.PlainText
                                font.family: ThemeFont.body.family
                                font.pixelSize: 13
                                font.weight: Font.Bold
                                color: Theme.textPrimary
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modeCard.subtitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                // A narrow row of cards grows rather than cut it.
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                font.family: ThemeFont.body.family
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Theme.textTertiary
                            }
                        }
                    }
                }
            }
        }
    }

    ExportCard {
        Layout.fillWidth: true

        RowLayout {
            spacing: 8
            SectionTitle {
                Layout.alignment: Qt.AlignBaseline
                text: qsTr("Formats")
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                text: qsTr("Select one or more")
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }

        GridLayout {
            id: formatGrid
            Layout.fillWidth: true
            columns: pane.compact ? 3 : 5
            rowSpacing: 12
            columnSpacing: 10

            Repeater {
                model: pane.configure.formatCards
                delegate: ChoiceCard {
                    id: formatCard
                    required property string key
                    required property string title
                    required property string subtitle
                    required property string symbol
                    required property bool selected
                    objectName: "formatCard_" + key
                    Layout.preferredWidth: pane.cellWidth(formatGrid.columns, formatGrid.columnSpacing)
                    // A row's cards share the height a wrapped line needs.
                    Layout.fillHeight: true
                    isSelected: selected
                    onClicked: pane.configure.toggleFormat(key)
                    Accessible.role: Accessible.CheckBox
                    Accessible.checked: selected
                    Accessible.name: title

                    contentItem: ColumnLayout {
                        spacing: 8
                        ChoiceBadge {
                            Layout.alignment: Qt.AlignHCenter
                            badgeSymbol: formatCard.symbol
                            isSelected: formatCard.selected
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: formatCard.title
                                textFormat: Text.PlainText
                                font.family: ThemeFont.body.family
                                font.pixelSize: 13
                                font.weight: Font.Bold
                                color: Theme.textPrimary
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: formatCard.subtitle
                                textFormat: Text.PlainText
                                font.family: ThemeFont.body.family
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Theme.textTertiary
                                // A narrow card wraps its line rather than cut it.
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                        // The row's cards share one height; each starts at its top.
                        Item { Layout.fillHeight: true }
                    }
                }
            }
        }
    }

    ExportCard {
        Layout.fillWidth: true

        RowLayout {
            Layout.fillWidth: true
            SectionTitle {
                Layout.fillWidth: true
                text: qsTr("Data Sections")
            }
            Text {
                objectName: "sectionCount"
                text: pane.viewModel.sectionCountText
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }

        Repeater {
            model: pane.configure.sectionGroupTitles
            delegate: ColumnLayout {
                id: sectionGroup
                required property string modelData
                Layout.fillWidth: true
                spacing: 8

                Text {
                    text: sectionGroup.modelData.toUpperCase()
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    font.letterSpacing: 0.5
                    color: Theme.textTertiary
                }

                GridLayout {
                    id: tileGrid
                    Layout.fillWidth: true
                    columns: pane.compact ? 2 : 3
                    rowSpacing: 8
                    columnSpacing: 8

                    Repeater {
                        model: pane.configure.sectionTiles
                        delegate: SectionTile {
                            required property string key
                            required property string title
                            required property string subtitle
                            required property string symbol
                            required property string group
                            required property bool selected
                            objectName: "sectionTile_" + key
                            visible: group === sectionGroup.modelData
                            Layout.preferredWidth: pane.cellWidth(tileGrid.columns, tileGrid.columnSpacing)
                            tileTitle: title
                            tileDescription: subtitle
                            tileSymbol: symbol
                            isSelected: selected
                            onClicked: pane.configure.toggleSection(key)
                        }
                    }
                }
            }
        }
    }

    // A selectable card: accent wash and a 2 px accent outline when selected.
    component ChoiceCard: AbstractButton {
        id: choice
        property bool isSelected: false
        padding: 14
        hoverEnabled: true
        opacity: down ? 0.8 : 1
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Accessible.role: Accessible.RadioButton
        Accessible.checked: isSelected
        background: Rectangle {
            radius: 12
            color: choice.isSelected ? Theme.withAlpha(Theme.accent, 0.1)
                                     : (choice.hovered ? Theme.withAlpha(Theme.accent, 0.04) : "transparent")
            border.width: choice.isSelected ? 2 : 1
            border.color: choice.isSelected ? Theme.accent
                                            : Theme.withAlpha(Theme.textTertiary, 0.2)
            KitFocusRing {
                targetRadius: parent.radius
                visible: choice.visualFocus
            }
        }
    }

    component ChoiceBadge: Rectangle {
        id: badge
        property string badgeSymbol
        property bool isSelected: false
        implicitWidth: 40
        implicitHeight: 40
        radius: 10
        color: isSelected ? Theme.accent : Theme.withAlpha(Theme.accent, 0.1)
        SymbolIcon {
            anchors.centerIn: parent
            width: 16
            height: 16
            name: badge.badgeSymbol
            color: badge.isSelected ? "white" : Theme.accent
            knockoutColor: badge.isSelected ? Theme.accent : Theme.surface
        }
    }

    component SectionTile: AbstractButton {
        id: tile
        property string tileTitle
        property string tileDescription
        property string tileSymbol
        property bool isSelected: false
        implicitHeight: 50
        leftPadding: 10
        rightPadding: 10
        hoverEnabled: true
        opacity: down ? 0.8 : 1
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Accessible.role: Accessible.CheckBox
        Accessible.checked: isSelected
        Accessible.name: tileTitle
        background: Rectangle {
            radius: 8
            color: tile.isSelected ? Theme.withAlpha(Theme.accent, 0.06)
                                   : Theme.withAlpha(Theme.neutralSurface, 0.5)
            border.width: tile.isSelected ? 1 : 0
            border.color: Theme.withAlpha(Theme.accent, 0.3)
            KitFocusRing {
                targetRadius: parent.radius
                visible: tile.visualFocus
            }
        }
        contentItem: RowLayout {
            spacing: 8
            Item {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 14
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    name: tile.tileSymbol
                    color: tile.isSelected ? Theme.accent : Theme.textTertiary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: tile.tileTitle
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: tile.isSelected ? Theme.textPrimary : Theme.textTertiary
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: tile.tileDescription
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                    elide: Text.ElideRight
                }
            }
            SymbolIcon {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                name: tile.isSelected ? "checkmark.circle.fill" : "circle"
                color: tile.isSelected ? Theme.accent : Theme.withAlpha(Theme.textTertiary, 0.6)
                knockoutColor: Theme.surface
            }
        }
    }
}
