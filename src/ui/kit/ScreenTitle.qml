import QtQuick
import Kelvra.Kit

// The large title at the top of a screen.
Text {
    textFormat: Text.PlainText
    font.family: ThemeFont.screenTitle.family
    font.pixelSize: ThemeFont.screenTitle.pixelSize
    font.weight: ThemeFont.screenTitle.weight
    font.letterSpacing: -1.28
    color: Theme.textPrimary
}
