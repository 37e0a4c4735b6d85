import QtQuick
import Kelvra.Kit

// The heading at the top of a card: the title and, when given, the
// subtitle under it. Callers add their own space below (`bottomPadding`).
Column {
    id: header

    property string title
    property string subtitle

    spacing: 4

    Text {
        width: header.width
        text: header.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }

    Text {
        width: header.width
        visible: header.subtitle !== ""
        text: header.subtitle
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }
}
