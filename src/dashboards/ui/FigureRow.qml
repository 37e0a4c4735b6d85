import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Dashboards

// A label and its figure at the two ends of a row.
RowLayout {
    property string label
    property string value

    spacing: 8
    Text {
        Layout.fillWidth: true
        text: parent.label
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: Theme.textTertiary
        elide: Text.ElideRight
    }
    Text {
        text: parent.value
        textFormat: Text.PlainText
        font.family: ThemeFont.monospaceFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.textPrimary
    }
}
