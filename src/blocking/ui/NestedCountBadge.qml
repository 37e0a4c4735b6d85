import QtQuick
import Kelvra.Kit
import Kelvra.Blocking

// "3 nested": how many blocks a website group holds below its header.
Rectangle {
    id: capsule

    property int count: 0

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Theme.withAlpha(Theme.accentMuted, 0.8)

    Text {
        id: label
        anchors.centerIn: parent
        text: capsule.count + " nested"
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: Theme.textTertiary
    }
}
