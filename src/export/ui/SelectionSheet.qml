pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// "Select Apps" or "Select Categories": every loaded entry with a check mark,
// Select All, Clear All and the running count. Taps change the selection at
// once; Done closes. The list is one lazy view of fixed-height rows; app
// icons load as their rows appear.
ExportSheet {
    id: sheet

    property string title
    property bool showsIcons: false
    property ExportOptionListModel rows: null
    property string countText
    property AppIconProvider provider: null

    signal done()
    signal toggled(string key)
    signal selectAll()
    signal clearAll()
    signal rowShown(string key)

    sheetWidth: 400
    onDismissed: done()

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Text {
                Layout.fillWidth: true
                text: sheet.title
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            ExportProminentButton {
                objectName: "selectionDone"
                text: qsTr("Done")
                onClicked: sheet.done()
            }
        }

        SheetDivider {}

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 12
            TextButton {
                objectName: "selectAll"
                text: qsTr("Select All")
                textColor: Theme.accent
                onClicked: sheet.selectAll()
            }
            TextButton {
                objectName: "clearAll"
                text: qsTr("Clear All")
                textColor: Theme.textTertiary
                onClicked: sheet.clearAll()
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "selectionCount"
                text: sheet.countText
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }

        SheetDivider {}

        ListView {
            id: list
            objectName: "selectionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: entry
                required property string key
                required property string title
                required property bool selected
                width: ListView.view.width
                height: 36
                leftPadding: 16
                rightPadding: 16
                hoverEnabled: true
                onClicked: sheet.toggled(key)
                Component.onCompleted: if (sheet.showsIcons) sheet.rowShown(key)
                Accessible.role: Accessible.CheckBox
                Accessible.checked: selected
                Accessible.name: title

                background: Rectangle {
                    color: entry.hovered ? Theme.withAlpha(Theme.accent, 0.05) : "transparent"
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
                        visible: sheet.showsIcons
                        provider: sheet.provider
                        bundleID: entry.key
                        size: 20
                    }
                    Text {
                        Layout.fillWidth: true
                        text: entry.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: ThemeFont.body.family
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }

    component SheetDivider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.border
    }

    component TextButton: AbstractButton {
        id: textButton
        property color textColor: Theme.accent
        opacity: down ? 0.7 : 1
        Accessible.role: Accessible.Button
        Accessible.name: text
        contentItem: Text {
            text: textButton.text
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 12
            font.weight: Font.Medium
            color: textButton.textColor
        }
    }
}
