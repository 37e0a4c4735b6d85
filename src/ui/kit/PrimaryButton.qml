import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// The inverted block: page-coloured text on a text-coloured fill.
Button {
    id: control

    implicitHeight: 40
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    opacity: down ? 0.76 : 1
    font.family: ThemeFont.body.family
    font.pixelSize: 14
    font.weight: Font.Medium

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.background
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 40
        radius: 6
        color: Theme.textPrimary
    }
}
