import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Input

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The input destination: the title, the tab picker, and the card of the
// chosen tab, or the card that says what is switched off.
Item {
    id: root

    required property ScreenContext context

    InputTrackingScreenModel {
        id: screenModel
        context: root.context
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            ScreenTitle {
                text: "Input Tracking"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
            KitSegmentedPicker {
                id: tabPicker
                objectName: "tabPicker"
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: implicitWidth
                options: screenModel.tabs
                value: screenModel.selectedTab
                titleFor: function(tab) { return screenModel.tabTitle(tab) }
                accessibleName: "Input statistics"
                onPicked: function(tab) { screenModel.selectedTab = tab }
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: content
                width: scroller.width
                spacing: 16

                Text {
                    objectName: "captureWarning"
                    Layout.fillWidth: true
                    visible: screenModel.captureWarning !== ""
                    text: screenModel.captureWarning
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.warning
                }

                Loader {
                    id: tabContent
                    Layout.fillWidth: true
                    sourceComponent: {
                        switch (screenModel.content) {
                        case InputTrackingScreenModel.CursorHeatmap: return heatmapCard
                        case InputTrackingScreenModel.CursorOff: return cursorOffCard
                        case InputTrackingScreenModel.TopTyped: return wordsCard
                        case InputTrackingScreenModel.Intensity: return intensityCard
                        case InputTrackingScreenModel.KeystrokeOff: return keystrokeOffCard
                        default: return disabledCard
                        }
                    }
                }
            }
        }
    }

    Component {
        id: heatmapCard
        CursorHeatmapView { context: root.context } // qmllint disable unqualified
    }
    Component {
        id: wordsCard
        TopTypedWordsView {
            context: root.context // qmllint disable unqualified
            keystrokeLevel: screenModel.keystrokeLevel // qmllint disable unqualified
        }
    }
    Component {
        id: intensityCard
        TypingIntensityTimelineView { context: root.context } // qmllint disable unqualified
    }
    Component {
        id: cursorOffCard
        LevelOffCard {
            levelName: "Cursor"
            message: "Set Cursor to \"Heatmap only\" or higher in Settings → Input Tracking."
        }
    }
    Component {
        id: keystrokeOffCard
        LevelOffCard {
            levelName: "Keystroke"
            message: "Set Keystrokes to \"Activity only\" or higher in Settings → Input Tracking."
        }
    }

    Component {
        id: disabledCard
        GlassCard {
            id: card
            objectName: "disabledCard"
            ColumnLayout {
                width: card.availableWidth
                spacing: 12

                RowLayout {
                    Layout.margins: 8
                    spacing: 10
                    SymbolIcon {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        name: "keyboard.badge.eye"
                        color: Theme.accent
                    }
                    Text {
                        text: "Input tracking is off"
                        textFormat: Text.PlainText
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: Theme.textPrimary
                    }
                }
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.bottomMargin: 8
                    text: "Enable in Settings → Input Tracking. Off by default — captures keystrokes and mouse events "
                          + "while kelvra is running. All data stays local."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    lineHeight: 1.2
                    color: Theme.textSecondary
                }
            }
        }
    }

    component LevelOffCard: GlassCard {
        id: levelCard
        property string levelName
        property string message
        objectName: "levelOffCard"

        ColumnLayout {
            width: levelCard.availableWidth
            spacing: 8

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                text: levelCard.levelName + " tracking is off"
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.bottomMargin: 8
                text: levelCard.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                lineHeight: 1.2
                color: Theme.textSecondary
            }
        }
    }
}
