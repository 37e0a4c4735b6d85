import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Categories

// A list from C++ reaches JavaScript as an array; Qt 6.4's qmllint does not know
// the array methods (map, slice) on it.
// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The rules screen: the period's apps with their categories, a search, the
// unmapped-only switch and the bulk bar; the table edits in place; beside
// it the categories, the coverage and the suggestions. One list: header,
// toolbar, table header and panel are its header, the apps its delegates.
Item {
    id: root

    required property ScreenContext context
    readonly property alias viewModel: vm
    readonly property bool showsContent: !vm.showsProgress && vm.loadError === null

    // One colour per category in use, none shared (the panel's order).

    readonly property real rowHeight: 30
    readonly property real editingRowHeight: 38
    readonly property real errorLineHeight: 18
    readonly property real panelWidth: 260
    readonly property real panelGap: 20

    KelvraRulesViewModel {
        id: vm
        context: root.context
    }

    PageListView {
        id: page
        objectName: "rulesPage"
        anchors.fill: parent
        anchors.leftMargin: -32
        anchors.rightMargin: -32
        anchors.topMargin: -24
        anchors.bottomMargin: -24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        readonly property real contentWidthInset: width - 64
        // The panel stands beside the table while the table keeps room for
        // its columns; on a narrow window it follows the table.
        readonly property bool panelBeside: contentWidthInset >= root.panelWidth + root.panelGap + 480
        readonly property real tableWidth: panelBeside ? contentWidthInset - root.panelWidth - root.panelGap
                                                       : contentWidthInset
        readonly property real rowsHeight: vm.rows.count * root.rowHeight

        rows: root.showsContent ? vm.rows : null

        header: Item {
            id: headerItem
            readonly property real panelBottom: sidePanel.visible ? sidePanel.y + sidePanel.height : 0
            width: page.width // qmllint disable unqualified
            height: sections.y + sections.implicitHeight

            ColumnLayout {
                id: sections
                x: 32
                y: 24
                width: page.contentWidthInset // qmllint disable unqualified
                spacing: 20

                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    Row {
                        spacing: 10
                        ScreenTitle { id: title; text: "Rules" }
                        KitBusyIndicator {
                            anchors.verticalCenter: title.verticalCenter
                            width: 14
                            height: 14
                            visible: running
                            running: vm.isReloading // qmllint disable unqualified
                        }
                    }
                    Text {
                        text: "Assign apps to categories for organized time tracking"
                        textFormat: Text.PlainText
                        font: ThemeFont.body
                        color: Theme.textTertiary
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    KitSearchField {
                        objectName: "searchField"
                        Layout.fillWidth: true
                        Layout.maximumWidth: 300
                        Layout.minimumWidth: 140
                        placeholderText: "Search apps..."
                        font.pixelSize: 12
                        text: vm.searchText // qmllint disable unqualified
                        onTextEdited: vm.searchText = text // qmllint disable unqualified
                    }
                    Row {
                        spacing: 8
                        KitSwitch {
                            id: unmappedSwitch
                            objectName: "unmappedSwitch"
                            anchors.verticalCenter: parent.verticalCenter
                            accessibleName: vm.unmappedTitle // qmllint disable unqualified
                            tint: Theme.warning
                            isOn: vm.showUnmappedOnly // qmllint disable unqualified
                            onToggledTo: isOn => vm.showUnmappedOnly = isOn
                        }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            readonly property color tint: vm.showUnmappedOnly ? Theme.warning : Theme.textSecondary // qmllint disable unqualified
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 11
                                height: 11
                                name: "exclamationmark.circle"
                                color: parent.tint
                            }
                            Text {
                                objectName: "unmappedTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                text: vm.unmappedTitle // qmllint disable unqualified
                                textFormat: Text.PlainText
                                font.family: ThemeFont.body.family
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: parent.tint
                            }
                            TapHandler { onTapped: unmappedSwitch.requestToggle() }
                        }
                    }
                    Item { Layout.fillWidth: true }
                    RowLayout {
                        objectName: "bulkBar"
                        visible: vm.selectedCount > 0 // qmllint disable unqualified
                        spacing: 6
                        Text {
                            text: vm.selectedText // qmllint disable unqualified
                            textFormat: Text.PlainText
                            font.family: ThemeFont.body.family
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Theme.textSecondary
                        }
                        KitTextField {
                            objectName: "bulkField"
                            Layout.preferredWidth: 120
                            field.implicitHeight: 28
                            placeholderText: "Category"
                            font.pixelSize: 11
                            text: vm.bulkCategory // qmllint disable unqualified
                            onTextEdited: vm.bulkCategory = text // qmllint disable unqualified
                        }
                        KitButton {
                            objectName: "assignButton"
                            text: "Assign"
                            prominent: true
                            enabled: vm.canAssign // qmllint disable unqualified
                            onClicked: vm.assignSelected() // qmllint disable unqualified
                        }
                        AbstractButton {
                            id: clearButton
                            objectName: "clearButton"
                            hoverEnabled: true
                            focusPolicy: Qt.TabFocus
                            onClicked: vm.clearSelection() // qmllint disable unqualified
                            Accessible.role: Accessible.Button
                            Accessible.name: "Clear"
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            contentItem: Text {
                                text: "Clear"
                                textFormat: Text.PlainText
                                font: ThemeFont.control
                                color: clearButton.hovered ? Theme.textSecondary : Theme.textTertiary
                            }
                            background: KitFocusRing {
                                targetRadius: 4
                                visible: clearButton.visualFocus
                            }
                        }
                    }
                }

                Text {
                    objectName: "actionError"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: vm.actionError // qmllint disable unqualified
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font: ThemeFont.caption
                    color: Theme.danger
                }

                Item {
                    visible: vm.showsProgress // qmllint disable unqualified
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    KitBusyIndicator {
                        anchors.centerIn: parent
                        running: parent.visible
                    }
                }

                DataLoadErrorView {
                    visible: !vm.showsProgress && vm.loadError !== null // qmllint disable unqualified
                    Layout.fillWidth: true
                    error: vm.loadError // qmllint disable unqualified
                }

                RuleTableHeader {
                    id: tableHeader
                    objectName: "tableHeader"
                    visible: root.showsContent // qmllint disable unqualified
                    Layout.preferredWidth: page.tableWidth // qmllint disable unqualified
                    allSelected: vm.allSelected // qmllint disable unqualified
                    onSelectAllClicked: vm.toggleSelectAll() // qmllint disable unqualified
                }
            }

            RulesSidePanel {
                id: sidePanel
                objectName: "sidePanel"
                visible: root.showsContent && page.panelBeside // qmllint disable unqualified
                x: 32 + page.tableWidth + root.panelGap // qmllint disable unqualified
                y: sections.y + tableHeader.y
                width: root.panelWidth // qmllint disable unqualified
                viewModel: vm // qmllint disable unqualified
            }
        }

        delegate: RuleTableRow {
            id: rule
            // The row's own properties, filled from the model's roles.
            required appName
            required category
            required isMapped
            required durationText
            required isSelected

            x: 32
            width: page.tableWidth // qmllint disable unqualified
            height: bandHeight + (isEditing && vm.editError !== "" ? root.errorLineHeight : 0) // qmllint disable unqualified
            bandHeight: isEditing ? root.editingRowHeight : root.rowHeight // qmllint disable unqualified
            viewModel: vm // qmllint disable unqualified
            provider: root.context.iconProvider // qmllint disable unqualified
            isEditing: vm.editingRule !== "" && vm.editingRule === appName // qmllint disable unqualified

            // On the row, Space ticks its box and Return edits its
            // category, as the box and the pencil do.
            Keys.onSpacePressed: vm.toggleSelection(appName) // qmllint disable unqualified
            Keys.onReturnPressed: vm.beginEditing(appName) // qmllint disable unqualified
            Keys.onEnterPressed: vm.beginEditing(appName) // qmllint disable unqualified
        }

        footer: Item {
            width: page.width // qmllint disable unqualified
            readonly property real emptyHeight: empty.visible ? empty.height : 0
            height: page.panelBeside // qmllint disable unqualified
                    ? Math.max(emptyHeight + 24,
                               (page.headerItem ? page.headerItem.panelBottom - page.headerItem.height : 0)
                               - page.rowsHeight + 24)
                    : emptyHeight + (stackedPanel.visible ? 20 + stackedPanel.height : 0) + 24

            Text {
                id: empty
                objectName: "emptyText"
                visible: root.showsContent && vm.rows.count === 0 // qmllint disable unqualified
                x: 32
                width: page.tableWidth // qmllint disable unqualified
                topPadding: 20
                bottomPadding: 20
                horizontalAlignment: Text.AlignHCenter
                text: "No apps match your filters."
                textFormat: Text.PlainText
                font: ThemeFont.body
                color: Theme.textTertiary
            }

            RulesSidePanel {
                id: stackedPanel
                objectName: "stackedPanel"
                visible: root.showsContent && !page.panelBeside // qmllint disable unqualified
                x: 32
                y: parent.emptyHeight + 20
                width: page.contentWidthInset // qmllint disable unqualified
                viewModel: vm // qmllint disable unqualified
            }
        }
    }
}
