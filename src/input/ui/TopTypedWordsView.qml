pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Input

// The most typed words (only at Full content) or the most pressed keys of
// the range, with a switch that masks the words on screen.
GlassCard {
    id: card

    required property ScreenContext context
    // The effective stored keystroke level's raw value.
    property string keystrokeLevel: "off"

    objectName: "topTypedWordsCard"

    TopTypedWordsModel {
        id: typed
        context: card.context
        keystrokeLevel: card.keystrokeLevel
    }

    ColumnLayout {
        width: card.availableWidth
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Text {
                text: "MOST TYPED"
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
                color: Theme.textSecondary
            }
            KitBusyIndicator {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                running: typed.isLoading && typed.hasResult && !typed.isRefreshing
                visible: running
            }
            Item { Layout.fillWidth: true }
            KitSegmentedPicker {
                objectName: "modePicker"
                Layout.preferredWidth: Math.min(200, implicitWidth)
                options: typed.modes
                value: typed.mode
                titleFor: function(mode) { return mode === "keys" ? "Keys" : "Words" }
                accessibleName: "List"
                onPicked: function(mode) { typed.mode = mode }
            }
        }

        RowLayout {
            objectName: "maskRow"
            visible: typed.mode === "words"
            spacing: 6

            SymbolIcon {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                name: typed.redacted ? "eye.slash.fill" : "eye.fill"
                color: Theme.textTertiary
            }
            KitSwitch {
                objectName: "redactSwitch"
                isOn: typed.redacted
                tint: Theme.warning
                accessibleName: "Redact"
                onToggledTo: function(isOn) { typed.redacted = isOn }
            }
            Text {
                text: "Redact words"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textTertiary
            }
        }

        // Full content, but password fields can't be told apart: nothing
        // typed is stored.
        Column {
            objectName: "unprotectedNotice"
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 6
            visible: typed.typedTextUnprotected && typed.errorMessage === ""

            Text {
                width: parent.width
                text: "Typed text can't be recorded safely."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.warning
            }
            Text {
                objectName: "unprotectedDetail"
                width: parent.width
                text: typed.typedTextNotice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                lineHeight: 1.2
                color: Theme.textSecondary
            }
        }

        Item {
            id: area
            Layout.fillWidth: true
            implicitHeight: shown === "list" ? rows.implicitHeight
                          : shown === "notice" ? notice.implicitHeight + 32
                          : shown === "error" ? error.implicitHeight
                          : shown === "empty" && typed.typedTextUnprotected ? 0 : 200

            readonly property string shown: typed.isLoading && !typed.hasResult ? "loading"
                                          : typed.errorMessage !== "" ? "error"
                                          : typed.notice !== TopTypedWordsModel.NoNotice ? "notice"
                                          : typed.isEmpty ? "empty" : "list"

            KitBusyIndicator {
                anchors.centerIn: parent
                running: area.shown === "loading"
                visible: running
            }

            Text {
                id: error
                width: parent.width
                visible: area.shown === "error"
                text: typed.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.warning
            }

            Column {
                id: notice
                objectName: "notice"
                y: 16
                width: parent.width
                spacing: 6
                visible: area.shown === "notice"

                Text {
                    width: parent.width
                    text: typed.notice === TopTypedWordsModel.WordCaptureNotice
                          ? "Word capture requires \"Full content\"."
                          : "Key codes aren't being captured."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: typed.notice === TopTypedWordsModel.WordCaptureNotice
                          ? "Set Keystrokes to \"Full content\" in Settings → Input Tracking to populate this view. "
                            + "Counts and key distribution work at lower levels."
                          : "Set Keystrokes to \"Per-key counts\" or higher in Settings → Input Tracking. "
                            + "\"Activity only\" records timestamps but not which key was pressed."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    lineHeight: 1.2
                    color: Theme.textSecondary
                }
            }

            Text {
                anchors.centerIn: parent
                // The notice above says why nothing is there.
                visible: area.shown === "empty" && !typed.typedTextUnprotected
                text: "No data for this range yet."
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.textTertiary
            }

            // At most 50 rows of fixed height.
            Column {
                id: rows
                objectName: "rows"
                width: parent.width
                spacing: 4
                visible: area.shown === "list"

                Repeater {
                    model: typed.rows

                    Rectangle {
                        id: wordRow
                        required property string label
                        required property string countText
                        required property string accessibleName

                        width: rows.width
                        height: 30
                        radius: 4
                        color: Theme.withAlpha(Theme.neutralSurface, 0.6)

                        Accessible.role: Accessible.ListItem
                        Accessible.name: wordRow.accessibleName

                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.right: count.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: wordRow.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.textPrimary
                        }
                        Text {
                            id: count
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: wordRow.countText
                            textFormat: Text.PlainText
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.accent
                        }
                    }
                }
            }
        }
    }
}
