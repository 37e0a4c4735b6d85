import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// Across the top of every screen while the demo runs.
Rectangle {
    implicitHeight: row.implicitHeight + 20
    color: Theme.withAlpha(Theme.surface, 0.82)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        spacing: 12

        SymbolIcon {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            name: "play.circle.fill"
            color: Theme.textPrimary
            knockoutColor: Theme.surface
        }
        Text {
            text: qsTr("Demo Mode")
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 12
            font.weight: Font.Bold
            color: Theme.textPrimary
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Sample data only. No tracking, blocking, helper setup, or browser files are touched.")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        SecondaryButton {
            objectName: "exitDemo"
            text: qsTr("Exit Demo")
            onClicked: KelvraApp.exitDemo() // qmllint disable unqualified
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.withAlpha(Theme.border, 0.6)
    }
}
