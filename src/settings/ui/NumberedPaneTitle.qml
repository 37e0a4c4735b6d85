import QtQuick
import Kelvra.Kit

// "09 / CLI Access": the opening title of a pane that is not built from
// cards.
Text {
    property int number: 0
    property string title

    text: Kit.numberedSectionTitle(number, title)
    textFormat: Text.PlainText
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.letterSpacing: 1.5
    color: Theme.textSecondary
}
