import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A tooltip in the theme's colours: inverted, like the primary button.
ToolTip {
    id: tip

    delay: 600
    padding: 6

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: Theme.background
    }

    background: Rectangle {
        radius: 5
        color: Theme.textPrimary
    }
}
