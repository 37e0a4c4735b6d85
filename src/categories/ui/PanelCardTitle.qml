import QtQuick
import Kelvra.Kit

// The title of a side-panel card, in capitals: "DISTRIBUTION", "COVERAGE".
Text {
    textFormat: Text.PlainText
    font.family: ThemeFont.sectionTitle.family
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.letterSpacing: 1
    color: Theme.textSecondary
}
