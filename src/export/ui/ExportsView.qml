import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export
import Kelvra.Screen

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The export workspace: the sidebar of panes with the summary and the
// Preview and Export buttons, and the selected pane's cards beside it.
// Everything it shows and does goes through the view model.
Item {
    id: root

    required property ScreenContext context

    readonly property ExportsViewModel viewModel: workspace

    ExportsViewModel {
        id: workspace
        context: root.context
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ExportSidebar {
            Layout.fillHeight: true
            Layout.preferredWidth: 252
            viewModel: workspace
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.border
        }

        ScrollView {
            id: content
            objectName: "exportContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: content.availableWidth
                spacing: 16

                Item {
                    Layout.preferredHeight: 8
                }

                NoticeRow {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    text: workspace.noticeText
                    visible: workspace.noticeText !== ""
                    onDismissed: workspace.dismissNotice()
                }

                ExportHeaderCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    viewModel: workspace
                }

                ConfigurePane {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: workspace.selectedExportPane === "configure"
                    viewModel: workspace
                }

                FiltersPane {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: workspace.selectedExportPane === "filters"
                    viewModel: workspace
                }

                // The folder chooser lives in this pane: it exists only while
                // the pane is shown.
                Loader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    active: workspace.selectedExportPane === "destination"
                    visible: active
                    sourceComponent: DestinationPane {
                        viewModel: workspace // qmllint disable unqualified
                        context: root.context // qmllint disable unqualified
                    }
                }

                AutomationPane {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: workspace.selectedExportPane === "automation"
                    viewModel: workspace
                }

                RunPane {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: workspace.selectedExportPane === "run"
                    viewModel: workspace
                }

                ResultsCard {
                    objectName: "resultsCard"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: workspace.runPane.showResultsCard
                    viewModel: workspace
                }

                Item {
                    Layout.preferredHeight: 8
                }
            }
        }
    }

    SelectionSheet {
        objectName: "appSelectionSheet"
        title: qsTr("Select Apps")
        sheetHeight: 500
        showsIcons: true
        rows: workspace.filters.appSelectionRows
        countText: workspace.filters.appSelectionCountText
        provider: root.context.iconProvider
        shown: workspace.filters.showAppPicker
        onDone: workspace.filters.showAppPicker = false
        onToggled: function(key) { workspace.filters.toggleApp(key) }
        onSelectAll: workspace.filters.selectAllApps()
        onClearAll: workspace.filters.clearAllApps()
        onRowShown: function(key) { workspace.filters.prefetchAppIcon(key) }
    }

    SelectionSheet {
        objectName: "categorySelectionSheet"
        title: qsTr("Select Categories")
        sheetHeight: 400
        showsIcons: false
        rows: workspace.filters.categorySelectionRows
        countText: workspace.filters.categorySelectionCountText
        shown: workspace.filters.showCategoryPicker
        onDone: workspace.filters.showCategoryPicker = false
        onToggled: function(key) { workspace.filters.toggleCategory(key) }
        onSelectAll: workspace.filters.selectAllCategories()
        onClearAll: workspace.filters.clearAllCategories()
    }

    PreviewSheet {
        viewModel: workspace
        copier: root.context
    }

    PresetEditorSheet {
        editor: workspace.filters.presetEditor
        provider: root.context.iconProvider
    }
}
