import QtQuick
import Kelvra.Kit

// The spaced capitals over a card of this screen ("TOP DOMAINS").
Text {
    textFormat: Text.PlainText
    font.pixelSize: ThemeFont.sectionTitle.pixelSize
    font.weight: ThemeFont.sectionTitle.weight
    font.letterSpacing: 1
    color: Theme.textSecondary
}
