import QtQuick
import Kelvra.Kit
import Kelvra.WebHistory

// One visit of the timeline: the day's heading when the visit starts a day,
// then time, title over URL, domain and browser; a click opens the page,
// and so do Return and Space when the row has the keyboard (the list's
// arrows). Its height depends only on whether it carries a heading.
Item {
    id: row
    objectName: "visitRow"

    required property string time
    required property string title
    required property string url
    required property string domain
    required property string browserSymbol
    required property string dayHeading
    required property bool showsRule

    property WebHistoryViewModel viewModel
    property LinkToolTip linkTip

    readonly property real headingHeight: dayHeading !== "" ? 31 : 0
    readonly property real lineHeight: 42
    readonly property real inset: 24

    height: headingHeight + lineHeight
    Component.onDestruction: if (linkTip) linkTip.release(row)

    // A held key opens the page once, not a tab per repeat.
    function openFromKey(event) {
        if (!event.isAutoRepeat)
            row.viewModel.openUrl(row.url)
    }
    Keys.onReturnPressed: event => row.openFromKey(event)
    Keys.onEnterPressed: event => row.openFromKey(event)
    Keys.onSpacePressed: event => row.openFromKey(event)

    CardSlice {
        anchors.fill: parent
    }

    Text {
        visible: row.dayHeading !== ""
        x: row.inset + 4
        y: 12
        text: row.dayHeading
        textFormat: Text.PlainText
        font.family: ThemeFont.monospaceFamily
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 1
        color: Theme.accent
    }

    // A plain mouse area, not a control: rows are built while scrolling.
    MouseArea {
        id: button
        objectName: "visitButton"
        x: row.inset
        y: row.headingHeight
        width: row.width - 2 * row.inset
        height: row.lineHeight
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.viewModel.openUrl(row.url)
        onContainsMouseChanged: if (row.linkTip) row.linkTip.track(button, "Open " + row.url, containsMouse)
        Accessible.role: Accessible.Link
        Accessible.name: row.title !== "" ? row.title : row.url
        Accessible.onPressAction: row.viewModel.openUrl(row.url)

        Item {
            anchors.fill: parent
            readonly property real domainX: width - 4 - 36 - 160

            Text {
                x: 4
                width: 70
                anchors.verticalCenter: parent.verticalCenter
                text: row.time
                textFormat: Text.PlainText
                font: ThemeFont.detail
                color: Theme.textTertiary
            }

            Column {
                x: 74
                width: Math.max(0, parent.domainX - 8 - x)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: ThemeFont.detail
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: row.url
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 9
                    color: Theme.textTertiary
                }
            }

            Text {
                x: parent.domainX
                width: 160
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: row.domain
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: ThemeFont.detail
                color: Theme.textSecondary
            }

            SymbolIcon {
                x: parent.width - 4 - width
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: row.browserSymbol
                color: Theme.textTertiary
                knockoutColor: Theme.surface
            }
        }
    }

    Rectangle {
        visible: row.showsRule
        x: row.inset
        y: row.height - height
        width: row.width - 2 * row.inset
        height: 1
        color: Theme.border
    }

    // The keyboard's ring (the list draws none here) goes round the line a
    // click opens, not round the day's heading or the card's edges.
    Item {
        x: row.inset - 6
        y: row.headingHeight
        width: row.width - 2 * x
        height: row.lineHeight
        KitFocusRing {
            objectName: "lineFocusRing"
            gap: -1
            targetRadius: 5
            visible: row.activeFocus
        }
    }
}
