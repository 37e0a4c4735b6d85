import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// The last box of the Appearance page: restart kelvra in place.
Rectangle {
    id: notice

    // Why the last restart did not happen, when it did not.
    property string errorText

    signal restartRequested()

    implicitHeight: layout.implicitHeight + 24
    radius: 6
    color: Theme.withAlpha(Theme.warningMuted, 0.42)
    border.width: 1
    border.color: Theme.withAlpha(Theme.warning, 0.35)

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Text {
                Layout.fillWidth: true
                text: qsTr("Some changes may require a restart to take effect.")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            KitButton {
                objectName: "restartButton"
                text: qsTr("Restart kelvra…")
                onClicked: notice.restartRequested()
            }
        }

        Text {
            Layout.fillWidth: true
            visible: notice.errorText !== ""
            text: notice.errorText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.danger
            wrapMode: Text.Wrap
        }
    }
}
