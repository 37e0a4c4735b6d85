import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// The last step: headed like the pages, then the two ways on. "Enter kelvra"
// (the forward button) finishes the tour; the card opens the demo instead.
ColumnLayout {
    id: step
    property string tag: ""
    // Whether app time is being recorded here now (the model's closingNote).
    property string note: ""
    signal startDemo()

    spacing: 0

    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 14
        text: step.tag
        textFormat: Text.PlainText
        font.family: ThemeFont.monospaceFamily
        font.pixelSize: 12
        font.weight: Font.Black
        font.letterSpacing: 2
        color: Theme.textTertiary
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: step.width
        Layout.bottomMargin: 8
        text: qsTr("You're all set")
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.family: ThemeFont.monospaceFamily
        font.pixelSize: 28
        font.weight: Font.Black
        color: Theme.textPrimary
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(implicitWidth, 560, step.width)
        Layout.bottomMargin: 34
        text: step.note
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        lineHeight: 1.3
        font.family: ThemeFont.monospaceFamily
        font.pixelSize: 16
        color: Theme.textSecondary
    }

    AbstractButton {
        id: card
        objectName: "exploreDemo"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(560, step.width)
        onClicked: step.startDemo()
        hoverEnabled: true
        padding: 16
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Explore Demo Data")

        background: Rectangle {
            radius: 16
            color: Theme.withAlpha(Theme.surface, card.hovered ? 0.8 : 0.62)
            border.color: Theme.withAlpha(Theme.border, 0.65)
            KitFocusRing { targetRadius: parent.radius; visible: card.visualFocus }
        }
        contentItem: RowLayout { // qmllint disable deferred-property-id
            spacing: 14
            Rectangle {
                id: tile
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
                radius: 12
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.92) : Qt.rgba(0, 0, 0, 0.08)
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: "play.circle.fill"
                    color: "black"
                    knockoutColor: Qt.tint(Theme.surface, tile.color)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    text: qsTr("Explore Demo Data")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Theme.textPrimary
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("See every screen with realistic sample activity. Nothing is tracked and no permission is needed.")
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: 12
                    color: Theme.textTertiary
                }
            }
            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: badge.implicitWidth + 20
                implicitHeight: badge.implicitHeight + 12
                radius: height / 2
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: qsTr("Safe preview")
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.textPrimary
                }
            }
        }
    }
}
