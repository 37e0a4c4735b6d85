import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit
import Kelvra.Dashboards

// The change against the previous period: up in the danger colour (more
// screen time), down in the positive colour, on a tinted capsule.
Item {
    id: badge

    property bool rising: false
    property string text
    readonly property color tint: rising ? Theme.danger : Theme.positive

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    // Sits on its owner's text baseline.
    baselineOffset: row.y + label.y + label.baselineOffset

    Accessible.role: Accessible.StaticText
    Accessible.name: (rising ? "Up " : "Down ") + text + " vs. previous period"

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.withAlpha(badge.tint, 0.12)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            name: badge.rising ? "arrow.up.right" : "arrow.down.right"
            color: badge.tint
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: badge.text
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 11
            font.bold: true
            color: badge.tint
        }
    }

    HoverHandler { id: hover }
    KitToolTip {
        visible: hover.hovered
        text: "vs. previous period"
    }
}
