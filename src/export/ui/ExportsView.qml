import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export
import Kelvra.Screen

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
                        viewModel: workspace
                    }
                }

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.selectedExportPane === "filters"
                    visible: wanted
                    sourceComponent: FiltersPane {
                        viewModel: workspace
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
                        viewModel: workspace
                        context: root.context
                    }
                }

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.selectedExportPane === "automation"
                    visible: wanted
                    sourceComponent: AutomationPane {
                        viewModel: workspace
                    }
                }

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.selectedExportPane === "run"
                    visible: wanted
                    sourceComponent: RunPane {
                        viewModel: workspace
                    }
                }

                KeptLoader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    wanted: workspace.showResultsCard
                    visible: wanted
                    sourceComponent: ResultsCard {
                        objectName: "resultsCard"
                        viewModel: workspace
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
        wanted: workspace.showAppPicker
        sourceComponent: SelectionSheet {
            objectName: "appSelectionSheet"
            title: qsTr("Select Apps")
            sheetHeight: 500
            showsIcons: true
            rows: workspace.appSelectionRows
            countText: workspace.appSelectionCountText
            provider: root.context.iconProvider
            shown: workspace.showAppPicker
            onDone: workspace.showAppPicker = false
            onToggled: function(key) { workspace.toggleApp(key) }
            onSelectAll: workspace.selectAllApps()
            onClearAll: workspace.clearAllApps()
            onRowShown: function(key) { workspace.prefetchAppIcon(key) }
        }
    }

    KeptLoader {
        wanted: workspace.showCategoryPicker
        sourceComponent: SelectionSheet {
            objectName: "categorySelectionSheet"
            title: qsTr("Select Categories")
            sheetHeight: 400
            showsIcons: false
            rows: workspace.categorySelectionRows
            countText: workspace.categorySelectionCountText
            shown: workspace.showCategoryPicker
            onDone: workspace.showCategoryPicker = false
            onToggled: function(key) { workspace.toggleCategory(key) }
            onSelectAll: workspace.selectAllCategories()
            onClearAll: workspace.clearAllCategories()
        }
    }

    KeptLoader {
        wanted: workspace.showPreview
        sourceComponent: PreviewSheet {
            viewModel: workspace
            copier: root.context
        }
    }

    KeptLoader {
        wanted: workspace.presetEditor !== null
        sourceComponent: PresetEditorSheet {
            editor: workspace.presetEditor
            provider: root.context.iconProvider
        }
    }
}
