import QtQuick
import Kelvra.Kit

// The two-line label of a settings row.
Column {
    id: label

    property string title
    property string subtitle

    spacing: 2

    Text {
        width: label.width
        text: label.title
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }

    Text {
        width: label.width
        text: label.subtitle
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
}
