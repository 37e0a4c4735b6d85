pragma ComponentBehavior: Bound
import QtQuick
import Kelvra.Kit

// Every symbol of the kit's set beside its name, at the sizes the screens use
// (12, 16 and 24 px), for a person to check how each one reads. Set scheme to
// "light" or "dark".
Rectangle {
    id: sheet

    property string presetId: ""
    property string scheme: ""
    property int columns: 3

    implicitWidth: 1200
    implicitHeight: page.implicitHeight + 64
    color: Theme.background

    Binding { target: Theme; property: "previewPresetId"; value: sheet.presetId }
    Binding { target: Theme; property: "previewScheme"; value: sheet.scheme }

    Column {
        id: page
        x: 32
        y: 32
        width: sheet.width - 64
        spacing: 20

        ScreenTitle { text: "Symbols" }
        Text {
            text: Kit.symbolNames.length + " symbols \u2014 " + Theme.palette.presetTitle(Theme.presetId) + ", "
                  + (Theme.dark ? "dark" : "light")
            textFormat: Text.PlainText
            font: ThemeFont.bodyAlt
            color: Theme.textSecondary
        }

        Grid {
            columns: sheet.columns
            columnSpacing: 16
            rowSpacing: 6
            flow: Grid.TopToBottom
            rows: Math.ceil(Kit.symbolNames.length / sheet.columns)

            Repeater {
                model: Kit.symbolNames
                Row {
                    id: cell
                    required property string modelData
                    width: (page.width - 16 * (sheet.columns - 1)) / sheet.columns
                    height: 28
                    spacing: 10

                    Repeater {
                        model: [12, 16, 24]
                        Item {
                            id: slot
                            required property int modelData
                            width: 24
                            height: 28
                            SymbolIcon {
                                anchors.centerIn: parent
                                width: slot.modelData
                                height: slot.modelData
                                name: cell.modelData
                                color: Theme.textPrimary
                                knockoutColor: Theme.background
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: cell.modelData
                        textFormat: Text.PlainText
                        font: ThemeFont.caption
                        color: Theme.textSecondary
                    }
                }
            }
        }
    }
}
