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

    readonly property ExportsViewModel viewModel: model

    ExportsViewModel {
        id: model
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
            viewModel: model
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
                    text: model.noticeText
                    visible: model.noticeText !== ""
                    onDismissed: model.dismissNotice()
                }

                ExportHeaderCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    viewModel: model
                }

                ConfigurePane {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: model.selectedExportPane === "configure"
                    viewModel: model
                }

                FiltersPane {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: model.selectedExportPane === "filters"
                    viewModel: model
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
        rows: model.appSelectionRows
        countText: model.appSelectionCountText
        provider: root.context.iconProvider
        shown: model.showAppPicker
        onDone: model.showAppPicker = false
        onToggled: function(key) { model.toggleApp(key) }
        onSelectAll: model.selectAllApps()
        onClearAll: model.clearAllApps()
        onRowShown: function(key) { model.prefetchAppIcon(key) }
    }

    SelectionSheet {
        objectName: "categorySelectionSheet"
        title: qsTr("Select Categories")
        sheetHeight: 400
        showsIcons: false
        rows: model.categorySelectionRows
        countText: model.categorySelectionCountText
        shown: model.showCategoryPicker
        onDone: model.showCategoryPicker = false
        onToggled: function(key) { model.toggleCategory(key) }
        onSelectAll: model.selectAllCategories()
        onClearAll: model.clearAllCategories()
    }

    PreviewSheet {
        viewModel: model
        copier: root.context
    }
}
