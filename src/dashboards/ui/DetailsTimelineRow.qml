import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Dashboards

// One session of the details timeline: start over end time, a dot on the
// track in the app's colour (the track runs on to the next row), and a card
// with the app's icon, name, duration and a bar relative to the longest
// loaded session. Fixed height, so the list lays out without measuring.
Item {
    id: row

    required property string appName
    required property string startText
    required property string endText
    required property string durationText
    required property real durationSeconds
    required property bool isLast

    property AppIconProvider provider: null
    property real maxDuration: 1
    // The screen gives the chips' colour; alone, the app's own.
    readonly property color appColor: Theme.palette.appColor(appName)

    implicitWidth: 400
    height: 50

    Column {
        id: times
        width: 44
        y: 4
        spacing: 2
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: row.startText
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: Theme.textSecondary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: row.endText
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 9
            color: Theme.textTertiary
        }
    }

    // The track: a dot, and a line down to the next row's dot.
    Item {
        id: track
        x: times.width + 12
        width: 10
        height: row.height
        Rectangle {
            y: 6
            width: 10
            height: 10
            radius: 5
            color: row.appColor
        }
        Rectangle {
            visible: !row.isLast
            x: 4.5
            y: 16
            width: 1
            height: row.height - 16 + 6
            color: Theme.border
        }
    }

    Rectangle {
        id: card
        x: track.x + track.width + 12
        width: Math.max(0, row.width - x)
        height: 44
        radius: 6
        color: Theme.withAlpha(Theme.surface, 0.3)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            spacing: 8

            AppIconView {
                provider: row.provider
                bundleID: row.appName
                size: 20
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                AppNameText {
                    width: parent.width
                    provider: row.provider
                    rawName: row.appName
                    font: ThemeFont.captionMedium
                    color: Theme.textPrimary
                }
                Text {
                    text: row.durationText
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textTertiary
                }
            }
            Rectangle {
                Layout.preferredWidth: Math.max(2, row.durationSeconds / Math.max(row.maxDuration, 1e-9) * 80)
                Layout.preferredHeight: 6
                radius: 2
                color: Theme.withAlpha(row.appColor, 0.4)
            }
        }
    }
}
