pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// "Select Apps" of the preset editor: a search over the offered apps, one
// lazy list, Select All (the listed apps), Clear All and Done.
ExportSheet {
    id: sheet

    property AppPickerModel picker: null
    property AppIconProvider provider: null

    objectName: "appPickerSheet"
    sheetWidth: 400
    sheetHeight: 500
    shown: picker !== null
    onDismissed: if (picker) picker.done()

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Text {
                Layout.fillWidth: true
                text: qsTr("Select Apps")
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                objectName: "pickerCount"
                text: sheet.picker ? sheet.picker.countText : ""
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
        KitSearchField {
            objectName: "pickerSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: qsTr("Search apps...")
            text: sheet.picker ? sheet.picker.searchText : ""
            onTextEdited: sheet.picker.searchText = text
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: 1
            color: Theme.border
        }
        ListView {
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.picker ? sheet.picker.rows : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: AbstractButton {
                id: entry
                required property string key
                required property string title
                required property bool selected
                width: ListView.view.width
                height: 40
                leftPadding: 16
                rightPadding: 16
                onClicked: sheet.picker.toggle(key)
                Component.onCompleted: if (sheet.provider) sheet.provider.prefetch([key], 1, 20)
                Accessible.role: Accessible.CheckBox
                Accessible.checked: selected
                Accessible.name: title
                background: Rectangle {
                    color: entry.selected ? Theme.withAlpha(Theme.accent, 0.1)
                                          : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 10
                    SymbolIcon {
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        name: entry.selected ? "checkmark.circle.fill" : "circle"
                        color: entry.selected ? Theme.accent : Theme.textTertiary
                        knockoutColor: Theme.background
                    }
                    AppIconView {
                        provider: sheet.provider
                        bundleID: entry.key
                        size: 20
                    }
                    Text {
                        Layout.fillWidth: true
                        text: entry.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: ThemeFont.body.family
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.border
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            SecondaryButton {
                objectName: "pickerSelectAll"
                implicitHeight: 30
                font.pixelSize: 13
                text: qsTr("Select All")
                onClicked: sheet.picker.selectAll()
            }
            SecondaryButton {
                objectName: "pickerClearAll"
                implicitHeight: 30
                font.pixelSize: 13
                text: qsTr("Clear All")
                onClicked: sheet.picker.clearAll()
            }
            Item { Layout.fillWidth: true }
            ExportProminentButton {
                objectName: "pickerDone"
                text: qsTr("Done")
                onClicked: sheet.picker.done()
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+Return"
        enabled: sheet.opened
        onActivated: sheet.picker.done()
    }
}
