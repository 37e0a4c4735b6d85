import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The selected pane's badge, title and subtitle, and the export's date range
// button, whose popover edits the range.
ExportCard {
    id: header

    required property ExportsViewModel viewModel
    // At the window's narrowest the range button moves under the title.
    readonly property bool compact: width < 560

    // Plain geometry: the subtitle wraps in whatever width the button leaves.
    Item {
        id: row
        Layout.fillWidth: true
        implicitHeight: Math.max(40, texts.implicitHeight) + (header.compact ? rangeSlot.height + 12 : 0)

        Rectangle {
            width: 40
            height: 40
            radius: 6
            color: Theme.neutralSurface

            SymbolIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                name: header.viewModel.selectedPaneSymbol
                color: Theme.textPrimary
            }
        }

        Column {
            id: texts
            x: 56
            width: row.width - x - (header.compact ? 0 : rangeSlot.width + 16)
            spacing: 4

            Text {
                objectName: "paneTitle"
                width: parent.width
                text: header.viewModel.selectedPaneTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: ThemeFont.body.family
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                width: parent.width
                text: header.viewModel.selectedPaneSubtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: ThemeFont.body.family
                font.pixelSize: 14
                color: Theme.textSecondary
            }
        }

        Loader {
            id: rangeSlot
            x: header.compact ? 56 : row.width - width
            y: header.compact ? Math.max(40, texts.implicitHeight) + 12 : 0
            sourceComponent: rangeButtonComponent
        }
    }

    Component {
        id: rangeButtonComponent

        AbstractButton {
            id: rangeButton
            objectName: "rangeButton"
            Layout.alignment: Qt.AlignTop
            readonly property bool custom: header.viewModel.hasCustomDateRange // qmllint disable unqualified
            leftPadding: 12
            rightPadding: 12
            topPadding: 6
            bottomPadding: 6
            hoverEnabled: true
            opacity: down ? 0.72 : 1
            onClicked: header.viewModel.beginDateRangeEditing() // qmllint disable unqualified
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Export date range: %1").arg(header.viewModel.dateRangeSummary) // qmllint disable unqualified

            // A custom range reads in accent on a light accent wash: the
            // label stays legible where a full accent fill would hide it.
            background: Rectangle {
                radius: 6
                color: rangeButton.custom ? Theme.withAlpha(Theme.accent, 0.12) : Theme.surface
                border.width: 1
                border.color: rangeButton.custom ? Theme.withAlpha(Theme.accent, 0.5) : Theme.border
                KitFocusRing {
                    targetRadius: parent.radius
                    visible: rangeButton.visualFocus
                }
            }
            contentItem: Row {
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    name: "calendar"
                    color: rangeButton.custom ? Theme.accent : Theme.textSecondary
                }
                Text {
                    objectName: "rangeText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.viewModel.dateRangeSummary // qmllint disable unqualified
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    color: rangeButton.custom ? Theme.accent : Theme.textSecondary
                }
                SymbolIcon {
                    objectName: "customRangeMark"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    visible: rangeButton.custom
                    name: "pencil.circle.fill"
                    color: Theme.accent
                    knockoutColor: Theme.surface
                }
            }

            Popup {
                id: rangePopup
                objectName: "rangePopup"
                y: rangeButton.height + 6
                x: header.compact ? 0 : rangeButton.width - width // qmllint disable unqualified
                width: 280
                padding: 16
                modal: false
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                readonly property bool shown: header.viewModel.showDatePicker // qmllint disable unqualified
                onShownChanged: shown ? open() : close()
                onClosed: header.viewModel.showDatePicker = false // qmllint disable unqualified
                background: Rectangle {
                    radius: 10
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border
                }
                // Its two calendars are built on the first open.
                contentItem: KeptLoader {
                    wanted: rangePopup.shown
                    sourceComponent: ExportDateRangePicker {
                        viewModel: header.viewModel // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
