pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// Presets (All Data, the built-in ones, the user's), and the apps and
// categories the export is limited to.
ExportCard {
    id: pane

    required property ExportsViewModel viewModel
    readonly property ExportFiltersPane filters: viewModel.filters

    RowLayout {
        Layout.fillWidth: true
        SectionTitle {
            Layout.fillWidth: true
            text: qsTr("Filters")
        }
        AbstractButton {
            objectName: "newPresetButton"
            text: qsTr("New Preset")
            opacity: down ? 0.7 : 1
            onClicked: pane.filters.createNewPreset()
            Accessible.role: Accessible.Button
            Accessible.name: text
            contentItem: Row {
                spacing: 4
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    name: "plus"
                    color: Theme.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("New Preset")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.accent
                }
            }
        }
    }

    ListView {
        id: presets
        objectName: "presetCards"
        Layout.fillWidth: true
        Layout.preferredHeight: 32
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pane.filters.presetCards

        delegate: AbstractButton {
            id: card
            required property string key
            required property string title
            required property string symbol
            required property bool selected
            required property bool flag
            objectName: "presetCard_" + (key === "" ? "allData" : key)
            height: 32
            leftPadding: 12
            rightPadding: flag ? 6 : 12
            opacity: down ? 0.8 : 1
            onClicked: pane.filters.selectPreset(key)
            Accessible.role: Accessible.RadioButton
            Accessible.checked: selected
            Accessible.name: title

            background: Rectangle {
                radius: 8
                color: card.selected ? Theme.accent : Theme.neutralSurface
            }
            contentItem: Row { // qmllint disable deferred-property-id
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    name: card.symbol
                    color: card.selected ? "white" : Theme.textSecondary
                    knockoutColor: card.selected ? Theme.accent : Theme.neutralSurface
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.title
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: card.selected ? "white" : Theme.textSecondary
                }
                AbstractButton {
                    id: menuButton
                    objectName: "presetMenuButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.flag
                    width: 20
                    height: 20
                    onClicked: actions.popup(menuButton, 0, height)
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: qsTr("Preset actions")
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            name: "ellipsis"
                            color: "white"
                        }
                    }
                    KitContextMenu {
                        id: actions
                        KitMenuItem {
                            text: qsTr("Edit")
                            symbol: "pencil"
                            onTriggered: pane.filters.editPreset(card.key)
                        }
                        KitMenuItem {
                            text: qsTr("Duplicate")
                            symbol: "plus.square.on.square"
                            onTriggered: pane.filters.duplicatePreset(card.key)
                        }
                        KitMenuSeparator {}
                        KitMenuItem {
                            text: qsTr("Delete")
                            symbol: "trash"
                            destructive: true
                            onTriggered: pane.filters.deletePreset(card.key)
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        objectName: "presetSummaryRow"
        Layout.fillWidth: true
        visible: pane.filters.showPresetSummary
        spacing: 8
        SymbolIcon {
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            name: "line.3.horizontal.decrease.circle.fill"
            color: Theme.accent
            knockoutColor: Theme.surface
        }
        Text {
            text: pane.filters.presetSummary
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.textSecondary
        }
        Text {
            Layout.fillWidth: true
            visible: text !== ""
            text: pane.filters.presetDescription
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: ThemeFont.body.family
            font.pixelSize: 10
            color: Theme.textTertiary
        }
        Item {
            Layout.fillWidth: true
            visible: pane.filters.presetDescription === ""
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.withAlpha(Theme.border, 0.3)
    }

    SelectionFilterRow {
        objectName: "appsFilterRow"
        Layout.fillWidth: true
        rowSymbol: "app.badge"
        title: qsTr("Apps")
        status: pane.filters.appsStatusText
        hasSelection: pane.filters.selectedAppCount > 0
        onEdit: pane.filters.showAppPicker = true
        onClear: pane.filters.clearSelectedApps()
    }

    SelectionFilterRow {
        objectName: "categoriesFilterRow"
        Layout.fillWidth: true
        rowSymbol: "folder"
        title: qsTr("Categories")
        status: pane.filters.categoriesStatusText
        hasSelection: pane.filters.selectedCategoryCount > 0
        onEdit: pane.filters.showCategoryPicker = true
        onClear: pane.filters.clearSelectedCategories()
    }

    Rectangle {
        objectName: "selectionSummaryStrip"
        Layout.fillWidth: true
        visible: pane.filters.selectedAppCount > 0 || pane.filters.selectedCategoryCount > 0
        implicitHeight: strip.implicitHeight + 16
        radius: 6
        color: Theme.withAlpha(Theme.accent, 0.05)

        RowLayout {
            id: strip
            anchors.fill: parent
            anchors.margins: 8
            spacing: 6
            SymbolIcon {
                Layout.preferredWidth: 11
                Layout.preferredHeight: 11
                name: "line.3.horizontal.decrease"
                color: Theme.accent
            }
            StripText {
                visible: pane.filters.selectedAppCount > 0
                text: pane.filters.selectedAppsSummary
            }
            StripText {
                visible: pane.filters.selectedAppCount > 0 && pane.filters.selectedCategoryCount > 0
                text: "\u00b7"
                color: Theme.textTertiary
            }
            StripText {
                visible: pane.filters.selectedCategoryCount > 0
                text: pane.filters.selectedCategoriesSummary
            }
            Item { Layout.fillWidth: true }
        }
    }

    component StripText: Text {
        Layout.maximumWidth: 320
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: ThemeFont.body.family
        font.pixelSize: 10
        font.weight: Font.Medium
        color: Theme.textSecondary
    }

    component SelectionFilterRow: RowLayout {
        id: filterRow
        property string rowSymbol
        property string title
        property string status
        property bool hasSelection: false
        signal edit()
        signal clear()
        spacing: 12

        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 16
            SymbolIcon {
                anchors.centerIn: parent
                width: 15
                height: 15
                name: filterRow.rowSymbol
                color: Theme.textTertiary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: filterRow.title
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                objectName: "status"
                Layout.fillWidth: true
                text: filterRow.status
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
        AbstractButton {
            id: editButton
            objectName: "editButton"
            text: filterRow.hasSelection ? qsTr("Edit") : qsTr("Filter")
            leftPadding: 12
            rightPadding: 12
            topPadding: 5
            bottomPadding: 5
            opacity: down ? 0.7 : 1
            onClicked: filterRow.edit()
            Accessible.role: Accessible.Button
            Accessible.name: text
            background: Rectangle {
                radius: 6
                color: Theme.withAlpha(Theme.accent, 0.1)
            }
            contentItem: Text {
                text: editButton.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.accent
            }
        }
        AbstractButton {
            objectName: "clearButton"
            visible: filterRow.hasSelection
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            onClicked: filterRow.clear()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear %1").arg(filterRow.title)
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    name: "xmark.circle.fill"
                    color: Theme.textTertiary
                    knockoutColor: Theme.surface
                }
            }
        }
    }
}
