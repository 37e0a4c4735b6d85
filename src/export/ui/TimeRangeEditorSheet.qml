import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// "Custom Time Range": a name, start and end hours, the hours they cover.
ExportSheet {
    id: sheet

    property TimeRangeEditorModel editor: null

    objectName: "timeRangeSheet"
    sheetWidth: 350
    sheetHeight: 300
    shown: editor !== null
    onDismissed: if (editor) editor.cancel()

    contentItem: ColumnLayout {
        spacing: 16

        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            text: qsTr("Custom Time Range")
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }
        KitTextField {
            objectName: "rangeName"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: sheet.editor ? sheet.editor.name : ""
            placeholderText: qsTr("Name (optional)")
            onTextEdited: sheet.editor.name = text
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 20
            ColumnLayout {
                spacing: 4
                Text {
                    text: qsTr("Start")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    color: Theme.textSecondary
                }
                KitPopUpPicker {
                    objectName: "startHour"
                    implicitWidth: 100
                    options: sheet.editor ? sheet.editor.hourOptions : []
                    value: sheet.editor ? sheet.editor.startHour : 0
                    accessibleName: qsTr("Start Hour")
                    onPicked: function(value) { sheet.editor.startHour = value }
                }
            }
            ColumnLayout {
                spacing: 4
                Text {
                    text: qsTr("End")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 12
                    color: Theme.textSecondary
                }
                KitPopUpPicker {
                    objectName: "endHour"
                    implicitWidth: 100
                    options: sheet.editor ? sheet.editor.hourOptions : []
                    value: sheet.editor ? sheet.editor.endHour : 0
                    accessibleName: qsTr("End Hour")
                    onPicked: function(value) { sheet.editor.endHour = value }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            implicitHeight: 20
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: "transparent"
                clip: true
                Row {
                    anchors.fill: parent
                    spacing: 2
                    Repeater {
                        model: sheet.editor ? sheet.editor.hourCells : []
                        delegate: Rectangle {
                            required property var modelData
                            width: (parent.width - 46) / 24
                            height: 20
                            color: modelData ? Theme.accent : Theme.neutralSurface
                        }
                    }
                }
            }
        }
        Text {
            objectName: "rangeSummary"
            Layout.alignment: Qt.AlignHCenter
            text: sheet.editor ? sheet.editor.summary : ""
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.textSecondary
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            SecondaryButton {
                implicitHeight: 30
                font.pixelSize: 13
                text: qsTr("Cancel")
                onClicked: sheet.editor.cancel()
            }
            Item { Layout.fillWidth: true }
            ExportProminentButton {
                objectName: "rangeSave"
                text: qsTr("Save")
                onClicked: sheet.editor.save()
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+Return"
        enabled: sheet.opened
        onActivated: sheet.editor.save()
    }
}
