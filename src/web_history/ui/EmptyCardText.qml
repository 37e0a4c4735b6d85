import QtQuick
import Kelvra.Kit

// A card's line for a period without data, centred with room above and below.
Text {
    topPadding: 20
    bottomPadding: 20
    horizontalAlignment: Text.AlignHCenter
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: ThemeFont.body
    color: Theme.textTertiary
}
