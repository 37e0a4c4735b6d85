import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Categories

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The projects screen: the period's apps as a tree of categories with their
// shares, a search, expand and collapse, and the assignment popover on each
// app row; beside it the distribution ring and the stats. One list: the
// header, search and panel are its header, the tree rows its delegates.
Item {
    id: root

    required property ScreenContext context
    readonly property alias viewModel: vm
    // The assignment popover while one is open (it lives in its row).
    property Popup openPopover: null
    readonly property bool showsContent: !vm.showsProgress && vm.loadError === null

    readonly property real categoryRowHeight: 34
    readonly property real appRowHeight: 26
    readonly property real panelWidth: 280
    readonly property real panelGap: 20
    // The row whose popover the keyboard opened: the keyboard goes back to
    // it when the popover closes; -1: none.
    property int keyboardPopoverRow: -1

    KelvraProjectsViewModel {
        id: vm
        context: root.context
    }

    function returnKeyboardFromPopover() {
        const row = keyboardPopoverRow
        keyboardPopoverRow = -1
        if (row === -1)
            return
        // After the popover has gone; a save reloads the rows, and then
        // the keyboard goes back to the search field.
        Qt.callLater(() => { // qmllint disable type
            if (row < page.count && !vm.showsProgress)
                page.moveToRow(row)
            else
                page.goHome()
        })
    }

    PageListView {
        id: page
        objectName: "projectsPage"
        anchors.fill: parent
        anchors.leftMargin: -32
        anchors.rightMargin: -32
        anchors.topMargin: -24
        anchors.bottomMargin: -24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        readonly property real contentWidthInset: width - 64
        // The panel stands beside the tree while the tree keeps room for its
        // columns; on a narrow window it follows the tree.
        readonly property bool panelBeside: contentWidthInset >= root.panelWidth + root.panelGap + 420
        readonly property real listWidth: panelBeside ? contentWidthInset - root.panelWidth - root.panelGap
                                                      : contentWidthInset
        readonly property real rowsHeight: vm.tree.categoryRowCount * root.categoryRowHeight
                                           + (vm.tree.count - vm.tree.categoryRowCount) * root.appRowHeight

        rows: root.showsContent ? vm.tree : null

        header: Item {
            id: headerItem
            readonly property real panelBottom: sidePanel.visible ? sidePanel.y + sidePanel.height : 0
            width: page.width // qmllint disable unqualified
            height: sections.y + sections.implicitHeight + (caption.visible ? 12 : 0)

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
                        ScreenTitle { id: title; text: "Projects" }
                        KitBusyIndicator {
                            anchors.verticalCenter: title.verticalCenter
                            width: 14
                            height: 14
                            visible: running
                            running: vm.isReloading // qmllint disable unqualified
                        }
                    }
                    Text {
                        text: root.context.filter.dateRangeDescription // qmllint disable unqualified
                        textFormat: Text.PlainText
                        font: ThemeFont.caption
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
                        Layout.minimumWidth: 160
                        placeholderText: "Search apps or categories..."
                        font.pixelSize: 12
                        text: vm.searchText // qmllint disable unqualified
                        onTextEdited: vm.searchText = text // qmllint disable unqualified
                    }
                    Item { Layout.fillWidth: true }
                    AbstractButton {
                        id: expandAll
                        objectName: "expandAllButton"
                        hoverEnabled: true
                        focusPolicy: Qt.TabFocus
                        onClicked: vm.toggleExpandAll() // qmllint disable unqualified
                        Accessible.role: Accessible.Button
                        Accessible.name: vm.expandAllTitle // qmllint disable unqualified
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        contentItem: Text {
                            text: vm.expandAllTitle // qmllint disable unqualified
                            textFormat: Text.PlainText
                            font.family: ThemeFont.body.family
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: expandAll.hovered ? Theme.textPrimary : Theme.textSecondary
                        }
                        background: KitFocusRing {
                            targetRadius: 4
                            visible: expandAll.visualFocus
                        }
                    }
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

                Text {
                    id: caption
                    visible: root.showsContent // qmllint disable unqualified
                    text: "PROJECTS"
                    textFormat: Text.PlainText
                    font.family: ThemeFont.sectionTitle.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1
                    color: Theme.textSecondary
                }
            }

            ProjectsSidePanel {
                id: sidePanel
                objectName: "sidePanel"
                visible: root.showsContent && page.panelBeside // qmllint disable unqualified
                x: 32 + page.listWidth + root.panelGap // qmllint disable unqualified
                y: sections.y + caption.y
                width: root.panelWidth // qmllint disable unqualified
                viewModel: vm // qmllint disable unqualified
            }
        }

        delegate: Item {
            id: rowItem
            required property bool isCategory
            required property string category
            required property string appName
            required property string countText
            required property string durationText
            required property string shareText
            required property real share
            required property bool isExpanded
            required property bool endsSection
            required property int index

            x: 32
            width: page.listWidth // qmllint disable unqualified
            height: isCategory ? root.categoryRowHeight : root.appRowHeight // qmllint disable unqualified

            // Return and Space on the row do what a click does: a category
            // opens or closes, an app's popover opens.
            function activate() {
                if (isCategory) {
                    vm.toggleCategory(category) // qmllint disable unqualified
                } else {
                    root.keyboardPopoverRow = index // qmllint disable unqualified
                    vm.beginEditing(appName) // qmllint disable unqualified
                }
            }
            Keys.onReturnPressed: activate()
            Keys.onEnterPressed: activate()
            Keys.onSpacePressed: activate()
            Accessible.role: isCategory ? Accessible.Button : Accessible.ListItem
            Accessible.name: isCategory ? category : appName

            Loader {
                anchors.fill: parent
                sourceComponent: rowItem.isCategory ? categoryRow : appRow
            }

            Component {
                id: categoryRow
                ProjectCategoryRow {
                    objectName: "categoryRow"
                    category: rowItem.category // qmllint disable unqualified
                    countText: rowItem.countText // qmllint disable unqualified
                    durationText: rowItem.durationText // qmllint disable unqualified
                    shareText: rowItem.shareText // qmllint disable unqualified
                    share: rowItem.share // qmllint disable unqualified
                    isExpanded: rowItem.isExpanded // qmllint disable unqualified
                    endsSection: rowItem.endsSection // qmllint disable unqualified
                    onClicked: vm.toggleCategory(rowItem.category) // qmllint disable unqualified
                }
            }

            Component {
                id: appRow
                ProjectAppRow {
                    id: app
                    objectName: "appRow"
                    provider: root.context.iconProvider // qmllint disable unqualified
                    appName: rowItem.appName // qmllint disable unqualified
                    durationText: rowItem.durationText // qmllint disable unqualified
                    shareText: rowItem.shareText // qmllint disable unqualified
                    endsSection: rowItem.endsSection // qmllint disable unqualified
                    onEditClicked: vm.beginEditing(rowItem.appName) // qmllint disable unqualified

                    // The popover is open exactly while its app is edited.
                    Loader {
                        active: vm.editingApp !== "" && vm.editingApp === rowItem.appName // qmllint disable unqualified
                        sourceComponent: Item {
                            AssignCategoryPopover {
                                objectName: "assignPopover"
                                parent: app.editButton // qmllint disable unqualified
                                viewModel: vm // qmllint disable unqualified
                                provider: root.context.iconProvider // qmllint disable unqualified
                                appName: rowItem.appName // qmllint disable unqualified
                                Component.onCompleted: {
                                    root.openPopover = this
                                    open()
                                }
                                Component.onDestruction: {
                                    if (root.openPopover === this)
                                        root.openPopover = null
                                    root.returnKeyboardFromPopover() // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }
            }
        }

        // Rows come and go with a fade and a short slide from above. The
        // row's place is read from the transition's own attached object (an
        // animation's would say 0 and pile every new row on the first).
        add: Transition {
            id: addTransition
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.InOutQuad }
            NumberAnimation {
                property: "y"
                from: addTransition.ViewTransition.destination.y - 8
                to: addTransition.ViewTransition.destination.y
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }
        remove: Transition {
            NumberAnimation { property: "opacity"; to: 0; duration: 150; easing.type: Easing.InOutQuad }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: 150; easing.type: Easing.InOutQuad }
        }

        footer: Item {
            width: page.width // qmllint disable unqualified
            height: page.panelBeside // qmllint disable unqualified
                    ? Math.max(24, (page.headerItem ? page.headerItem.panelBottom - page.headerItem.height : 0)
                                   - page.rowsHeight + 24)
                    : (stackedPanel.visible ? 20 + stackedPanel.height + 24 : 24)

            ProjectsSidePanel {
                id: stackedPanel
                objectName: "stackedPanel"
                visible: root.showsContent && !page.panelBeside // qmllint disable unqualified
                x: 32
                y: 20
                width: page.contentWidthInset // qmllint disable unqualified
                viewModel: vm // qmllint disable unqualified
            }
        }
    }
}
