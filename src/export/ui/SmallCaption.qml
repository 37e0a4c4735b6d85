import QtQuick
import Kelvra.Kit

// The field label of the export panes: upper-case, 9 px bold monospaced,
// letter-spaced, tertiary.
Text {
    textFormat: Text.PlainText
    font.family: ThemeFont.monospaceFamily
    font.pixelSize: 9
    font.weight: Font.Bold
    font.letterSpacing: 0.5
    font.capitalization: Font.AllUppercase
    color: Theme.textTertiary
}
