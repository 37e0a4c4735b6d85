import QtQuick
import Kelvra.Kit
import Kelvra.Dashboards

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// One row of a ranked table, or (header) its column titles and rule. The
// overview's breakdown, the reports' data table and the review's breakdown
// are variants: app rows (icon and shown name, optionally a colour dot),
// category rows (colour dot and the name as stored) or day rows (a date),
// with or without a sessions column, a share column and a share bar. Rows
// are laid out by anchors, not layouts, and build the app cell only for
// apps: a year of day rows scrolls without rebuilding much.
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
    readonly property bool showsAppCell: !header && kind === "app"
    // The name's own colour, as in every chart.
    readonly property color dotColor: Theme.palette.appColor(name)
    readonly property font headerFont: Qt.font({ family: ThemeFont.captionMedium.family,
                                                 pixelSize: ThemeFont.captionMedium.pixelSize,
                                                 weight: ThemeFont.captionMedium.weight, letterSpacing: 0.5 })
    readonly property font cellFont: header ? headerFont : ThemeFont.detail
    readonly property real lineHeight: time.implicitHeight + (header ? 0 : 2 * verticalPadding)

    implicitWidth: 400
    implicitHeight: header ? lineHeight + headerBottomPadding + 1
                           : lineHeight + (showsShareBar ? 3 : 0) + (isLast ? 0 : 0.5)

    // Leading: rank, dot, then the name.
    Text {
        id: rankText
        visible: row.ranked
        x: 4
        width: 28
        y: (row.lineHeight - height) / 2
        text: row.header ? "#" : row.rank
        textFormat: Text.PlainText
        font: row.cellFont
        color: Theme.textTertiary
    }
    Rectangle {
        id: dot
        visible: !row.header && row.showsDot && row.kind !== "day"
        x: rankText.x + rankText.width
        y: (row.lineHeight - height) / 2
        width: visible ? 8 : 0
        height: 8
        radius: 4
        color: row.dotColor
    }
    readonly property real nameX: (row.ranked ? 32 : 4) + (dot.visible ? 14 : 0)
    readonly property real nameRight: share.x - 8

    Loader {
        active: row.showsAppCell
        visible: active
        x: row.nameX
        width: Math.max(0, row.nameRight - x)
        height: row.lineHeight
        sourceComponent: Item {
            AppIconView {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                provider: row.provider // qmllint disable unqualified
                bundleID: row.name // qmllint disable unqualified
                size: row.iconSize // qmllint disable unqualified
            }
            AppNameText {
                x: icon.width + 6
                width: Math.max(0, parent.width - x)
                anchors.verticalCenter: parent.verticalCenter
                provider: row.provider // qmllint disable unqualified
                rawName: row.name // qmllint disable unqualified
                font: ThemeFont.detail
                color: Theme.textPrimary
            }
        }
    }
    Text {
        visible: !row.showsAppCell
        x: row.nameX
        width: row.kind === "day" && !row.header ? implicitWidth : Math.max(0, row.nameRight - x)
        y: (row.lineHeight - height) / 2
        text: row.header ? (row.kind === "app" ? "APP" : row.kind === "category" ? "CATEGORY" : "DATE")
                         : row.kind === "day" ? row.dateText : row.name
        textFormat: Text.PlainText
        font: row.cellFont
        color: row.header ? Theme.textTertiary : Theme.textPrimary
        maximumLineCount: 1
        elide: row.kind === "day" ? Text.ElideNone : Text.ElideRight
    }

    // Trailing: time, sessions, share, right-aligned in fixed columns.
    Text {
        id: share
        visible: row.showsShare
        x: row.width - 4 - width
        width: row.showsShare ? 48 : 0
        y: (row.lineHeight - height) / 2
        horizontalAlignment: Text.AlignRight
        text: row.header ? "%" : row.shareText
        textFormat: Text.PlainText
        font: row.cellFont
        color: Theme.textTertiary
    }
    Text {
        id: sessions
        visible: row.showsSessions
        x: share.x - width
        width: row.showsSessions ? row.sessionsWidth : 0
        y: (row.lineHeight - height) / 2
        horizontalAlignment: Text.AlignRight
        text: row.header ? row.sessionsTitle : row.sessionsText
        textFormat: Text.PlainText
        font: row.cellFont
        color: Theme.textTertiary
    }
    // A gap before the sessions column, so that right-aligned TIME does not
    // run into SESSIONS.
    Text {
        id: time
        x: sessions.x - width - (row.showsSessions ? 16 : 0)
        width: 80
        y: (row.lineHeight - height) / 2
        horizontalAlignment: Text.AlignRight
        text: row.header ? "TIME" : row.timeText
        textFormat: Text.PlainText
        font: row.cellFont
        color: row.header ? Theme.textTertiary : Theme.textPrimary
    }

    // Header: the strong rule under the titles.
    Rectangle {
        visible: row.header
        y: row.lineHeight + row.headerBottomPadding
        width: row.width
        height: 1
        color: Theme.borderStrong
    }

    // Row: the share bar across the whole row, then the rule.
    Rectangle {
        objectName: "shareBar"
        visible: !row.header && row.showsShareBar
        y: row.lineHeight
        width: row.width * Math.max(0, Math.min(1, row.shareFraction))
        height: 3
        radius: 2
        color: Theme.withAlpha(row.dotColor, 0.25)
    }
    Rectangle {
        objectName: "rowRule"
        visible: !row.header && !row.isLast
        y: row.lineHeight + (row.showsShareBar ? 3 : 0)
        width: row.width
        height: 0.5
        color: Theme.border
    }
}
