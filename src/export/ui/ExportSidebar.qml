import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The left column: the title, the pane search, the panes under their group
// headings, the summary of the current export and the two actions. The
// panes and the summary scroll between the title and the actions; where the
// window is too short for them, a scroll bar shows that more follows and a
// rule keeps what scrolls apart from the actions, so nothing seems to lie
// under the buttons.
Rectangle {
    id: sidebar

    required property ExportsViewModel viewModel
    readonly property ExportRunController run: viewModel.run

    color: Theme.withAlpha(Theme.surfaceAlt, 0.42)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 22
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.bottomMargin: 15
            spacing: 14

            Text {
                text: qsTr("Export")
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 24
                font.weight: Font.DemiBold
                font.letterSpacing: -0.7
                color: Theme.textPrimary
            }

            KitSearchField {
                id: search
                objectName: "paneSearch"
                Layout.fillWidth: true
                implicitHeight: 36
                placeholderText: qsTr("Search export")
                text: sidebar.viewModel.exportSearchText
                onTextEdited: sidebar.viewModel.exportSearchText = text
                background: Rectangle {
                    radius: 6
                    color: Theme.surface
                    border.width: 1
                    border.color: search.activeFocus ? Theme.accent : Theme.border
                }
            }
        }

        // The panes' edges while scrolled: a rule above while panes lie
        // above the view, one below (over the actions) while panes or the
        // summary lie below it.
        Rectangle {
            objectName: "searchRule"
            Layout.fillWidth: true
            implicitHeight: 1
            color: navigation.overflows && !navigation.atYBeginning ? Theme.border : "transparent"
        }

        Flickable {
            id: navigation
            objectName: "paneNavigation"
            readonly property bool overflows: contentHeight > height + 0.5

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 14
            Layout.rightMargin: overflows ? 4 : 14
            contentHeight: navigationColumn.implicitHeight + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                objectName: "paneNavigationScrollBar"
                policy: navigation.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: navigationColumn
                // The scroll bar takes the right inset's place, beside the rows.
                width: navigation.width - (navigation.overflows ? 10 : 0)
                spacing: 4

                Repeater {
                    model: sidebar.viewModel.paneRows

                    delegate: Loader {
                        id: row
                        required property string key
                        required property string title
                        required property string symbol
                        required property bool selected
                        required property bool flag
                        required property int index

                        Layout.fillWidth: true
                        Layout.topMargin: row.flag && row.index > 0 ? 16 : 0
                        sourceComponent: row.flag ? heading : paneRow

                        Component {
                            id: heading
                            Text {
                                text: row.title // qmllint disable unqualified
                                textFormat: Text.PlainText
                                font.family: ThemeFont.body.family
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: Theme.textTertiary
                                bottomPadding: 3
                            }
                        }

                        Component {
                            id: paneRow
                            AbstractButton {
                                objectName: "paneRow_" + row.key // qmllint disable unqualified
                                implicitHeight: 38
                                hoverEnabled: true
                                onClicked: sidebar.viewModel.selectedExportPane = row.key // qmllint disable unqualified
                                Accessible.role: Accessible.Button
                                Accessible.name: row.title // qmllint disable unqualified

                                background: Rectangle {
                                    radius: 6
                                    color: row.selected ? Theme.neutralSurface // qmllint disable unqualified
                                                    : (parent.hovered ? Theme.withAlpha(Theme.neutralSurface, 0.5) : "transparent")
                                }
                                contentItem: RowLayout {
                                    spacing: 10
                                    Item {
                                        Layout.leftMargin: 10
                                        Layout.preferredWidth: 18
                                        Layout.preferredHeight: 14
                                        SymbolIcon {
                                            anchors.centerIn: parent
                                            width: 14
                                            height: 14
                                            name: row.symbol // qmllint disable unqualified
                                            color: row.selected ? Theme.textPrimary : Theme.textSecondary // qmllint disable unqualified
                                        }
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: row.title // qmllint disable unqualified
                                        textFormat: Text.PlainText
                                        font.family: ThemeFont.body.family
                                        font.pixelSize: 13
                                        font.weight: Font.Medium
                                        color: row.selected ? Theme.textPrimary : Theme.textSecondary // qmllint disable unqualified
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                        }
                    }
                }

                ExportSummaryBlock {
                    objectName: "currentExportSummary"
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    viewModel: sidebar.viewModel
                }
            }
        }

        Rectangle {
            objectName: "actionsRule"
            Layout.fillWidth: true
            implicitHeight: 1
            color: navigation.overflows && !navigation.atYEnd ? Theme.border : "transparent"
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 15
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 18
            spacing: 8

            SidebarActionButton {
                objectName: "previewButton"
                Layout.fillWidth: true
                symbol: "eye"
                text: sidebar.viewModel.preview.isLoadingPreview ? qsTr("Preparing Preview…") : qsTr("Preview")
                busy: sidebar.viewModel.preview.isLoadingPreview
                enabled: sidebar.viewModel.canPreview
                fillColor: Theme.surface
                labelColor: Theme.textPrimary
                outlined: true
                onClicked: sidebar.viewModel.startPreview()
            }

            SidebarActionButton {
                objectName: "exportButton"
                Layout.fillWidth: true
                symbol: "square.and.arrow.up"
                text: sidebar.run && sidebar.run.isExporting ? qsTr("Exporting…") : sidebar.viewModel.exportButtonTitle
                busy: sidebar.run !== null && sidebar.run.isExporting
                enabled: sidebar.viewModel.canExport
                fillColor: Theme.accent
                labelColor: Theme.activeButtonText
                disabledFillOpacity: 0.45
                onClicked: sidebar.viewModel.startExport()
            }

            SidebarActionButton {
                objectName: "cancelExportButton"
                Layout.fillWidth: true
                visible: sidebar.run !== null && sidebar.run.isExporting
                symbol: "xmark"
                text: sidebar.run && sidebar.run.isCancelling ? qsTr("Cancelling…") : qsTr("Cancel")
                enabled: sidebar.run !== null && !sidebar.run.isCancelling
                fillColor: Theme.surface
                labelColor: Theme.danger
                outlined: true
                onClicked: sidebar.viewModel.cancelExport()
            }
        }
    }
}
