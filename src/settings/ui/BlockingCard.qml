import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// Block rules live on the Blocking screen; this card leads there.
RowLayout {
    id: card

    signal openBlocking()

    spacing: 14

    Item {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 32
        implicitHeight: 26
        SymbolIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            name: "hand.raised"
            color: Theme.textSecondary
        }
    }

    Column {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 6
        Text {
            width: parent.width
            text: qsTr("Blocking Rules Live in the Blocking View")
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: qsTr("Use the dedicated Blocking section to manage app and domain rules, recovery, and helper diagnostics.")
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }

    KitButton {
        Layout.alignment: Qt.AlignTop
        objectName: "openBlockingButton"
        text: qsTr("Open Blocking")
        prominent: true
        onClicked: card.openBlocking()
    }
}
