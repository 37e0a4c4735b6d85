import QtQuick
import Kelvra.Kit

// What stands in for a pane's controls in the demo.
Column {
    id: banner

    property string notice

    spacing: 10

    NumberedPaneTitle {
        number: 2
        title: "DEMO SETTINGS"
    }

    Row {
        spacing: 8
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: "lock.fill"
            color: Theme.textPrimary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Live-only settings are disabled in demo mode.")
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }
    }

    Text {
        width: banner.width
        text: banner.notice
        textFormat: Text.PlainText
        font.pixelSize: 14
        lineHeight: 1.2
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
}
