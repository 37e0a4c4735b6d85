import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Settings

// Qt.callLater is a method; Qt 6.4's qmllint takes it for a property.
// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The settings screen, edge to edge in the detail column: a 252 px sidebar
// (title, search, the grouped panes, "Reset to Defaults") beside a scrolling
// column with the active pane's header card, its content and the version
// line. In the demo every pane but Appearance shows the demo notice.
Item {
    id: root

    required property ScreenContext context

    // Panes that other screen modules provide: pane id to the QML file of a
    // root item that takes `required property ScreenContext context`. A pane
    // without a row shows one line saying it is not available yet (tests
    // that build no other module hand in a table of their own).
    property var externalPanes: ({
        "inputTracking": "qrc:/Kelvra/Input/InputTrackingSettingsSection.qml",
        "paddoxTelemetry": "qrc:/Kelvra/Telemetry/TelemetrySettingsPane.qml",
    })

    // The sidebar keeps the selected row in view (a pane opened from a status
    // row or by a screenshot may sit below the fold).
    property Item selectedRow: null

    function revealSelectedRow() {
        if (!selectedRow || paneList.height <= 0)
            return
        const top = selectedRow.mapToItem(sectionColumn, 0, 0).y
        const bottom = top + selectedRow.height + 16
        if (top < paneList.contentY)
            paneList.contentY = top
        else if (bottom > paneList.contentY + paneList.height)
            paneList.contentY = Math.min(bottom - paneList.height,
                                         Math.max(0, paneList.contentHeight - paneList.height))
    }

    function confirmWebHistoryArchiveDeletion() {
        if (deleteDialogLoader.item)
            (deleteDialogLoader.item as KitConfirmationDialog).open()
        else
            deleteDialogLoader.active = true
    }

    SettingsScaffoldModel {
        id: scaffoldModel
        context: root.context
    }

    onSelectedRowChanged: Qt.callLater(root.revealSelectedRow) // qmllint disable type

    Component.onCompleted: scaffoldModel.appeared()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The sidebar.
        Rectangle {
            objectName: "settingsSidebar"
            Layout.preferredWidth: 252
            Layout.fillHeight: true
            color: Theme.withAlpha(Theme.surfaceAlt, 0.42)

            ColumnLayout {
                anchors.fill: parent
                spacing: 16

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                    Layout.leftMargin: 22
                    Layout.rightMargin: 22
                    spacing: 14

                    Text {
                        text: qsTr("Settings")
                        textFormat: Text.PlainText
                        font.pixelSize: 24
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.7
                        color: Theme.textPrimary
                    }

                    KitSearchField {
                        id: search
                        objectName: "settingsSearchField"
                        Layout.fillWidth: true
                        implicitHeight: 36
                        clearable: false
                        placeholderText: qsTr("Search settings")
                        onTextEdited: scaffoldModel.searchText = text
                    }
                }

                Flickable {
                    id: paneList
                    objectName: "paneSectionList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentHeight: sectionColumn.implicitHeight + 16
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    onHeightChanged: Qt.callLater(root.revealSelectedRow) // qmllint disable type
                    onContentHeightChanged: Qt.callLater(root.revealSelectedRow) // qmllint disable type

                    Column {
                        id: sectionColumn
                        x: 14
                        width: paneList.width - 28
                        spacing: 20

                        Repeater {
                            model: scaffoldModel.sections
                            delegate: Column {
                                id: section
                                required property settingsSection modelData
                                width: sectionColumn.width // qmllint disable unqualified
                                spacing: 7

                                Text {
                                    leftPadding: 10
                                    text: section.modelData.caption
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: Theme.textTertiary
                                }

                                Column {
                                    width: section.width
                                    spacing: 4

                                    Repeater {
                                        model: section.modelData.panes
                                        delegate: SettingsPaneRow {
                                            required property settingsPaneEntry modelData
                                            width: section.width // qmllint disable unqualified
                                            pane: modelData.pane
                                            title: modelData.title
                                            symbolName: modelData.symbol
                                            selected: scaffoldModel.selectedPane === modelData.pane // qmllint disable unqualified
                                            onClicked: scaffoldModel.selectPane(modelData.pane) // qmllint disable unqualified
                                            onSelectedChanged: if (selected) root.selectedRow = this
                                            Component.onCompleted: if (selected) root.selectedRow = this
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                AbstractButton {
                    id: resetButton
                    objectName: "resetToDefaults"
                    Layout.fillWidth: true
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    Layout.bottomMargin: 18
                    implicitHeight: 36
                    leftPadding: 10
                    rightPadding: 10
                    hoverEnabled: true
                    onClicked: scaffoldModel.resetToDefaults()

                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Reset to Defaults")

                    background: Rectangle {
                        radius: 6
                        color: resetButton.hovered ? Theme.withAlpha(Theme.neutralSurface, 0.5) : "transparent"

                        KitFocusRing {
                            targetRadius: parent.radius
                            visible: resetButton.visualFocus
                        }
                    }
                    contentItem: Row {
                        spacing: 8
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 13
                            height: 13
                            name: "arrow.counterclockwise"
                            color: Theme.textSecondary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Reset to Defaults")
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Theme.textSecondary
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Theme.border
        }

        // The detail column.
        Flickable {
            id: detail
            objectName: "paneDetail"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: detailColumn.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            // Another pane starts at its top; a shorter one would otherwise
            // open scrolled past its end.
            Connections {
                target: scaffoldModel
                function onActivePaneChanged() { detail.contentY = 0 } // qmllint disable unqualified
            }

            ColumnLayout {
                id: detailColumn
                x: 24
                y: 24
                width: detail.width - 48
                spacing: 16

                // The pane's header card.
                SettingsCard {
                    objectName: "paneHeader"
                    Layout.fillWidth: true

                    RowLayout {
                        width: parent.width
                        spacing: 16

                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 6
                            color: Theme.neutralSurface

                            SymbolIcon {
                                anchors.centerIn: parent
                                width: 22
                                height: 22
                                name: scaffoldModel.activeSymbol
                                color: Theme.textPrimary
                            }
                        }

                        Column {
                            Layout.fillWidth: true
                            spacing: 4

                            Text {
                                width: parent.width
                                text: scaffoldModel.activeTitle
                                textFormat: Text.PlainText
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                color: Theme.textPrimary
                            }
                            Text {
                                width: parent.width
                                text: scaffoldModel.activeSubtitle
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                color: Theme.textSecondary
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }

                // The demo notice in place of a pane's controls.
                GlassCard {
                    objectName: "demoNotice"
                    Layout.fillWidth: true
                    visible: scaffoldModel.showsDemoNotice

                    DemoSettingsBanner {
                        width: parent.width
                        notice: scaffoldModel.demoModeNotice
                    }
                }

                Loader {
                    id: paneContent
                    objectName: "paneContent"
                    Layout.fillWidth: true
                    active: !scaffoldModel.showsDemoNotice
                    // An inactive loader keeps the height of the pane it
                    // showed last: out of the layout, it takes none.
                    visible: active
                    sourceComponent: {
                        switch (scaffoldModel.activePane) {
                        case "appearance": return appearancePane
                        case "appMenus": return appMenusPane
                        case "insightTicker": return insightTickerPane
                        case "visibility": return visibilityPane
                        case "windowTracking": return windowTrackingPane
                        case "webBrowsers": return webBrowsersPane
                        case "dataRefresh": return dataRefreshPane
                        case "webHistory": return webHistoryPane
                        case "blocking": return blockingPane
                        case "cliAccess": return cliAccessPane
                        case "integrations": return integrationsPane
                        case "support": return supportPane
                        default: return externalPane
                        }
                    }
                    onLoaded: scaffoldModel.paneAppeared(scaffoldModel.activePane)
                }

                Text {
                    objectName: "versionFooter"
                    Layout.fillWidth: true
                    topPadding: 2
                    text: scaffoldModel.versionLine
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.textTertiary
                    horizontalAlignment: Text.AlignRight
                }
            }
        }
    }

    Component {
        id: appearancePane
        AppearancePane {
            scaffold: scaffoldModel // qmllint disable unqualified
        }
    }
    Component {
        id: appMenusPane
        SettingsCard { AppMenusCard { width: parent.width; preferences: scaffoldModel.interfacePreferences } } // qmllint disable unqualified
    }
    Component {
        id: insightTickerPane
        SettingsCard { InsightTickerCard { width: parent.width; preferences: scaffoldModel.interfacePreferences } } // qmllint disable unqualified
    }
    Component {
        id: visibilityPane
        SettingsCard { VisibilityCard { width: parent.width; preferences: scaffoldModel.interfacePreferences } } // qmllint disable unqualified
    }
    Component {
        id: windowTrackingPane
        SettingsCard {
            visible: windowTracking.visible
            WindowTrackingCard { id: windowTracking; width: parent.width; tracking: scaffoldModel.windowTracking } // qmllint disable unqualified
        }
    }
    Component {
        id: webBrowsersPane
        WebBrowsersPane {
            scaffold: scaffoldModel // qmllint disable unqualified
            onDeleteRequested: root.confirmWebHistoryArchiveDeletion() // qmllint disable unqualified
        }
    }
    Component {
        id: dataRefreshPane
        DataRefreshPane { preferences: scaffoldModel.interfacePreferences } // qmllint disable unqualified
    }
    Component {
        id: webHistoryPane
        SettingsCard {
            WebHistoryCard {
                width: parent.width
                scaffold: scaffoldModel // qmllint disable unqualified
                onDeleteRequested: root.confirmWebHistoryArchiveDeletion() // qmllint disable unqualified
            }
        }
    }
    Component {
        id: blockingPane
        SettingsCard { BlockingCard { width: parent.width; onOpenBlocking: root.context.navigate("blocking") } } // qmllint disable unqualified
    }
    Component {
        id: cliAccessPane
        CLIAccessPane { cli: scaffoldModel.cliAccess } // qmllint disable unqualified
    }
    Component {
        id: integrationsPane
        SettingsCard { IntegrationsCard { width: parent.width; scaffold: scaffoldModel } } // qmllint disable unqualified
    }
    Component {
        id: supportPane
        SettingsCard { SupportPane { width: parent.width; support: scaffoldModel.support } } // qmllint disable unqualified
    }
    // A pane from another screen module, or its one line until it exists.
    Component {
        id: externalPane
        Item {
            implicitHeight: external.active ? external.implicitHeight : missing.implicitHeight

            Loader {
                id: external
                // Switching between two such panes keeps this component, so
                // the file follows the active pane here.
                readonly property var url: root.externalPanes[scaffoldModel.activePane] // qmllint disable unqualified
                width: parent.width
                active: url !== undefined
                onUrlChanged: show()
                Component.onCompleted: show()
                onLoaded: {
                    // The telemetry pane reads its status when it appears.
                    if (scaffoldModel.enablePaddoxIntegration && item.refreshStatus !== undefined) // qmllint disable unqualified
                        item.refreshStatus()
                }

                function show() {
                    if (url !== undefined)
                        setSource(url, { context: root.context }) // qmllint disable unqualified
                }
            }

            Text {
                id: missing
                objectName: "paneUnavailable"
                width: parent.width
                visible: !external.active
                text: qsTr("%1 settings are not available in this version of kelvra yet.").arg(scaffoldModel.activeTitle) // qmllint disable unqualified
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }
    }

    // Made when first needed, not with every visit's first frame.
    Loader {
        id: deleteDialogLoader
        active: false
        sourceComponent: KitConfirmationDialog {
            objectName: "deleteWebHistoryDialog"
            title: qsTr("Delete persisted web history?")
            message: qsTr("This removes only kelvra's local web history archive. It does not change any browser's own history.")
            confirmText: qsTr("Delete")
            cancelText: qsTr("Cancel")
            destructive: true
            onAccepted: scaffoldModel.deleteWebHistoryArchive() // qmllint disable unqualified
        }
        onLoaded: (deleteDialogLoader.item as KitConfirmationDialog).open()
    }
}
