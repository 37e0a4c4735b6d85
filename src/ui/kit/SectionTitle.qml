import QtQuick
import Kelvra.Kit

// The look of section and card titles; the text keeps its case.
Text {
    textFormat: Text.PlainText
    font.family: ThemeFont.sectionTitle.family
    font.pixelSize: ThemeFont.sectionTitle.pixelSize
    font.weight: ThemeFont.sectionTitle.weight
    font.letterSpacing: -0.28
    color: Theme.textSecondary
}
