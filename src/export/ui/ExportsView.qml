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

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.selectedExportPane === "configure"
                    visible: wanted
                    sourceComponent: ConfigurePane {
                        viewModel: workspace // qmllint disable unqualified
                    }
                }

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.selectedExportPane === "filters"
                    visible: wanted
                    sourceComponent: FiltersPane {
                        viewModel: workspace // qmllint disable unqualified
                    }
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

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.selectedExportPane === "automation"
                    visible: wanted
                    sourceComponent: AutomationPane {
                        viewModel: workspace // qmllint disable unqualified
                    }
                }

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.selectedExportPane === "run"
                    visible: wanted
                    sourceComponent: RunPane {
                        viewModel: workspace // qmllint disable unqualified
                    }
                }

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.runPane.showResultsCard
                    visible: wanted
                    sourceComponent: ResultsCard {
                        objectName: "resultsCard"
                        viewModel: workspace // qmllint disable unqualified
                    }
                }

                Item {
                    Layout.preferredHeight: 8
                }
            }
        }
    }

    // The sheets are built when first asked for.
    KeptLoader {
        wanted: workspace.filters.showAppPicker
        sourceComponent: SelectionSheet {
            objectName: "appSelectionSheet"
            title: qsTr("Select Apps")
            sheetHeight: 500
            showsIcons: true
            rows: workspace.filters.appSelectionRows // qmllint disable unqualified
            countText: workspace.filters.appSelectionCountText // qmllint disable unqualified
            provider: root.context.iconProvider // qmllint disable unqualified
            shown: workspace.filters.showAppPicker // qmllint disable unqualified
            onDone: workspace.filters.showAppPicker = false // qmllint disable unqualified
            onToggled: function(key) { workspace.filters.toggleApp(key) } // qmllint disable unqualified
            onSelectAll: workspace.filters.selectAllApps() // qmllint disable unqualified
            onClearAll: workspace.filters.clearAllApps() // qmllint disable unqualified
            onRowShown: function(key) { workspace.filters.prefetchAppIcon(key) } // qmllint disable unqualified
        }
    }

    KeptLoader {
        wanted: workspace.filters.showCategoryPicker
        sourceComponent: SelectionSheet {
            objectName: "categorySelectionSheet"
            title: qsTr("Select Categories")
            sheetHeight: 400
            showsIcons: false
            rows: workspace.filters.categorySelectionRows // qmllint disable unqualified
            countText: workspace.filters.categorySelectionCountText // qmllint disable unqualified
            shown: workspace.filters.showCategoryPicker // qmllint disable unqualified
            onDone: workspace.filters.showCategoryPicker = false // qmllint disable unqualified
            onToggled: function(key) { workspace.filters.toggleCategory(key) } // qmllint disable unqualified
            onSelectAll: workspace.filters.selectAllCategories() // qmllint disable unqualified
            onClearAll: workspace.filters.clearAllCategories() // qmllint disable unqualified
        }
    }

    KeptLoader {
        wanted: workspace.preview.showPreview
        sourceComponent: PreviewSheet {
            viewModel: workspace // qmllint disable unqualified
            copier: root.context // qmllint disable unqualified
        }
    }

    KeptLoader {
        wanted: workspace.filters.presetEditor !== null
        sourceComponent: PresetEditorSheet {
            editor: workspace.filters.presetEditor // qmllint disable unqualified
            provider: root.context.iconProvider // qmllint disable unqualified
        }
    }
}
