import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Dashboards

// One row of a ranked table, or (header) its column titles and rule. The
// overview's breakdown, the reports' data table and the review's breakdown
// are variants: app rows (icon and shown name, optionally a colour dot),
// category rows (colour dot and the name as stored) or day rows (a date),
// with or without a sessions column, a share column and a share bar.
Item {
    id: row

    property string kind: "app"  // "app", "category" or "day"
    property bool header: false
    property AppIconProvider provider: null

    property string rank
    property string name
    property string dateText
    property string timeText
    property string sessionsText
    property string shareText
    property real shareFraction: 0
    property bool isLast: false

    // Variant.
    property bool showsDot: true
    property real iconSize: 16
    property real sessionsWidth: 52  // 0: no sessions column
    property string sessionsTitle: "SESS"
    property bool showsShareBar: true
    property real verticalPadding: 8
    property real headerBottomPadding: 8

    readonly property bool ranked: kind !== "day"
    readonly property bool showsShare: kind !== "day"
    readonly property bool showsSessions: kind === "app" && sessionsWidth > 0
    readonly property color dotColor: Theme.palette.appColor(name)

    implicitWidth: 400
    implicitHeight: header ? line.height + headerBottomPadding + 1
                           : line.height + (showsShareBar ? 3 : 0) + (isLast ? 0 : 0.5)

    Item {
        id: line
        width: row.width
        height: Math.ceil((row.header ? headerMetrics.height : cellMetrics.height)) + (row.header ? 0 : 2 * row.verticalPadding)

        FontMetrics { id: cellMetrics; font: ThemeFont.detail }
        FontMetrics { id: headerMetrics; font: ThemeFont.captionMedium }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 0

            Text {
                visible: row.ranked
                Layout.preferredWidth: 28
                text: row.header ? "#" : row.rank
                textFormat: Text.PlainText
                font: row.header ? headerFont.font : ThemeFont.detail
                color: Theme.textTertiary
            }
            Rectangle {
                visible: !row.header && row.showsDot && row.kind !== "day"
                Layout.preferredWidth: 8
                Layout.preferredHeight: 8
                Layout.rightMargin: 6
                radius: 4
                color: row.dotColor
            }
            AppIconView {
                visible: !row.header && row.kind === "app"
                Layout.rightMargin: 6
                provider: row.provider
                bundleID: row.name
                size: row.iconSize
            }
            AppNameText {
                id: appName
                visible: !row.header && row.kind === "app"
                Layout.fillWidth: true
                Layout.rightMargin: 8
                provider: row.provider
                rawName: row.name
                font: ThemeFont.detail
                color: Theme.textPrimary
            }
            Text {
                visible: row.header || row.kind !== "app"
                Layout.fillWidth: true
                Layout.rightMargin: row.header ? 0 : 8
                text: row.header ? (row.kind === "app" ? "APP" : row.kind === "category" ? "CATEGORY" : "DATE")
                                 : row.kind === "day" ? row.dateText : row.name
                textFormat: Text.PlainText
                font: row.header ? headerFont.font : ThemeFont.detail
                color: row.header ? Theme.textTertiary : Theme.textPrimary
                maximumLineCount: 1
                elide: row.kind === "day" ? Text.ElideNone : Text.ElideRight
            }
            Text {
                Layout.preferredWidth: 80
                horizontalAlignment: Text.AlignRight
                text: row.header ? "TIME" : row.timeText
                textFormat: Text.PlainText
                font: row.header ? headerFont.font : ThemeFont.detail
                color: row.header ? Theme.textTertiary : Theme.textPrimary
            }
            Text {
                visible: row.showsSessions
                Layout.preferredWidth: row.sessionsWidth
                horizontalAlignment: Text.AlignRight
                text: row.header ? row.sessionsTitle : row.sessionsText
                textFormat: Text.PlainText
                font: row.header ? headerFont.font : ThemeFont.detail
                color: Theme.textTertiary
            }
            Text {
                visible: row.showsShare
                Layout.preferredWidth: 48
                horizontalAlignment: Text.AlignRight
                text: row.header ? "%" : row.shareText
                textFormat: Text.PlainText
                font: row.header ? headerFont.font : ThemeFont.detail
                color: Theme.textTertiary
            }
        }
    }

    // The header's letter-spaced labels.
    Text {
        id: headerFont
        visible: false
        font.family: ThemeFont.captionMedium.family
        font.pixelSize: ThemeFont.captionMedium.pixelSize
        font.weight: ThemeFont.captionMedium.weight
        font.letterSpacing: 0.5
    }

    // Header: the strong rule under the titles.
    Rectangle {
        visible: row.header
        y: line.height + row.headerBottomPadding
        width: row.width
        height: 1
        color: Theme.borderStrong
    }

    // Row: the share bar across the whole row, then the rule.
    Rectangle {
        objectName: "shareBar"
        visible: !row.header && row.showsShareBar
        y: line.height
        width: row.width * Math.max(0, Math.min(1, row.shareFraction))
        height: 3
        radius: 2
        color: Theme.withAlpha(row.dotColor, 0.25)
    }
    Rectangle {
        objectName: "rowRule"
        visible: !row.header && !row.isLast
        y: line.height + (row.showsShareBar ? 3 : 0)
        width: row.width
        height: 0.5
        color: Theme.border
    }
}
