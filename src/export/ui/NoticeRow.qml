import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// One dismissable line at the top of the content column: a save that failed.
Rectangle {
    id: notice

    property string text

    signal dismissed()

    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: Theme.withAlpha(Theme.danger, 0.08)
    border.width: 1
    border.color: Theme.withAlpha(Theme.danger, 0.3)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 12
        spacing: 8

        SymbolIcon {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            name: "exclamationmark.triangle.fill"
            color: Theme.danger
            knockoutColor: Theme.surface
        }
        Text {
            Layout.fillWidth: true
            text: notice.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: ThemeFont.body.family
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.textPrimary
        }
        AbstractButton {
            objectName: "dismissNotice"
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            onClicked: notice.dismissed()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Dismiss")
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    name: "xmark"
                    color: Theme.textTertiary
                }
            }
        }
    }
}
