import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// The last step: enter the application, or look around on sample data.
AbstractButton {
    id: card
    objectName: "exploreDemo"
    signal startDemo()
    onClicked: startDemo()
    hoverEnabled: true
    implicitHeight: row.implicitHeight + 32

    background: Rectangle {
        radius: 16
        color: Theme.withAlpha(Theme.surface, card.hovered ? 0.8 : 0.62)
        border.color: Theme.withAlpha(Theme.border, 0.65)
    }
    contentItem: RowLayout {
        id: row
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: 12
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.92) : Qt.rgba(0, 0, 0, 0.08)
            SymbolIcon { anchors.centerIn: parent; width: 18; height: 18; name: "play.circle.fill"; color: "black" }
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
