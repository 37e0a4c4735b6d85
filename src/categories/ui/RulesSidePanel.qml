pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Categories

// The rules screen's column: the categories in use with their app counts,
// the coverage of the listed apps, and the suggestions that fill the bulk
// category field.
Column {
    id: panel

    // A KelvraRulesViewModel.
    property var viewModel: null
    // Category name to colour; a name without one takes its own.

    readonly property color coverageColor: Theme.palette.roleColor(viewModel.coverageTone)

    spacing: 16

    GlassCard {
        objectName: "categoriesCard"
        width: panel.width
        Column {
            width: parent.width
            spacing: 8
            PanelCardTitle { text: "CATEGORIES" }
            Text {
                objectName: "noCategories"
                visible: panel.viewModel.categoryRows.length === 0
                width: parent.width
                text: "No categories defined yet.\nAssign apps to categories using the edit button."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: ThemeFont.caption
                color: Theme.textTertiary
            }
            Repeater {
                model: panel.viewModel.categoryRows
                RowLayout {
                    id: categoryRow
                    required property categoryCountRow modelData
                    width: parent.width
                    spacing: 6
                    Rectangle {
                        objectName: "categoryDot"
                        Layout.preferredWidth: 8
                        Layout.preferredHeight: 8
                        radius: 4
                        color: Theme.palette.appColor(categoryRow.modelData.name)
                    }
                    Text {
                        Layout.fillWidth: true
                        text: categoryRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: ThemeFont.body.family
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                    }
                    Text {
                        text: categoryRow.modelData.countText
                        textFormat: Text.PlainText
                        font: ThemeFont.caption
                        color: Theme.textTertiary
                    }
                }
            }
        }
    }

    GlassCard {
        objectName: "coverageCard"
        width: panel.width
        Column {
            width: parent.width
            spacing: 8
            PanelCardTitle { text: "COVERAGE" }
            RowLayout {
                width: parent.width
                Text {
                    text: "Mapped"
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textTertiary
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "coverageCount"
                    text: panel.viewModel.coverageCountText
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
            }
            Rectangle {
                objectName: "coverageBar"
                width: parent.width
                height: 8
                radius: 4
                color: Theme.withAlpha(Theme.surfaceAlt, 0.5)
                Rectangle {
                    objectName: "coverageFill"
                    width: parent.width * Math.max(0, Math.min(1, panel.viewModel.coverageFraction))
                    height: parent.height
                    radius: 4
                    color: panel.coverageColor
                }
            }
            Text {
                objectName: "coverageText"
                text: panel.viewModel.coverageText
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: panel.coverageColor
            }
        }
    }

    GlassCard {
        objectName: "suggestionsCard"
        width: panel.width
        Column {
            width: parent.width
            spacing: 8
            PanelCardTitle { text: "SUGGESTIONS" }
            Text {
                text: "Common categories:"
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
            }
            FlowLayout {
                objectName: "suggestionChips"
                width: parent.width
                spacing: 4
                Repeater {
                    model: panel.viewModel.suggestions
                    AbstractButton {
                        id: chip
                        required property string modelData
                        hoverEnabled: true
                        focusPolicy: Qt.TabFocus
                        leftPadding: 8
                        rightPadding: 8
                        topPadding: 4
                        bottomPadding: 4
                        onClicked: panel.viewModel.chooseSuggestion(modelData)
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        contentItem: Text {
                            text: chip.modelData
                            textFormat: Text.PlainText
                            font.family: ThemeFont.body.family
                            font.pixelSize: 10
                            font.weight: Font.Medium
                            color: chip.hovered ? Theme.textPrimary : Theme.textSecondary
                        }
                        background: Rectangle {
                            radius: 4
                            color: chip.hovered ? Theme.surfaceAlt : Theme.withAlpha(Theme.surfaceAlt, 0.5)
                            opacity: chip.down ? 0.7 : 1
                            KitFocusRing {
                                targetRadius: parent.radius
                                visible: chip.visualFocus
                            }
                        }
                    }
                }
            }
        }
    }
}
