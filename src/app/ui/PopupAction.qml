import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

AbstractButton {
    id: button
    property string symbol
    hoverEnabled: true
    implicitHeight: 28
    background: Rectangle { radius: 6; color: button.hovered ? Theme.neutralSurface : "transparent" }
    contentItem: Row {
        leftPadding: 4
        spacing: 8
        SymbolIcon { anchors.verticalCenter: parent.verticalCenter; width: 14; height: 14; name: button.symbol; color: Theme.textSecondary }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.textPrimary
        }
    }
}
