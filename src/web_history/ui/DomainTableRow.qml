import QtQuick
import Kelvra.Kit
import Kelvra.WebHistory

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// One row of the top-domains table: a domain with its disclosure, rank,
// link, visits, share and last visit over its share bar; or, under an
// expanded domain, its loading row, its "no pages" row, the pages header or
// one page with the chips of its latest visits. Each kind has a fixed height.
// With the keyboard on the row (the list's arrows), Return opens the link a
// click opens (the domain, or the page's latest visit) and Space on a domain
// shows or hides its pages as its disclosure does.
Item {
    id: row
    objectName: "domainTableRow"

    required property string kind
    required property string domain
    required property string rank
    required property string visits
    required property string share
    required property real shareFraction
    required property string lastSeen
    required property bool expanded
    required property string pageTitle
    required property string pagePath
    required property string pageCount
    required property string pageTooltip
    required property string pageUrl
    required property var chips
    required property string moreText
    required property bool showsRule

    property WebHistoryViewModel viewModel
    property LinkToolTip linkTip

    readonly property real inset: 24
    readonly property real contentWidth: width - 2 * inset

    height: kind === "domain" ? 37
          : kind === "pagesHeader" ? 24
          : kind === "page" ? (chips.length > 0 ? 72 : 42)
          : 40
    Component.onDestruction: if (linkTip) linkTip.release(row)

    function openLink() {
        if (row.kind === "domain")
            row.viewModel.openUrl(row.domain)
        else if (row.kind === "page" && row.pageUrl !== "")
            row.viewModel.openUrl(row.pageUrl)
    }
    // A held key acts once. A row with nothing to do takes the keys too,
    // or the list would type a Space into the control it came from.
    Keys.onReturnPressed: event => {
        if (!event.isAutoRepeat)
            row.openLink()
    }
    Keys.onEnterPressed: event => {
        if (!event.isAutoRepeat)
            row.openLink()
    }
    Keys.onSpacePressed: event => {
        if (event.isAutoRepeat)
            return
        if (row.kind === "domain")
            row.viewModel.toggleDomain(row.domain)
        else
            row.openLink()
    }

    CardSlice {
        anchors.fill: parent
    }

    Loader {
        x: row.inset
        width: row.contentWidth
        height: row.height
        sourceComponent: row.kind === "domain" ? domainLine
                       : row.kind === "pagesLoading" ? loadingLine
                       : row.kind === "noPages" ? noPagesLine
                       : row.kind === "pagesHeader" ? pagesHeader
                       : pageLine
    }

    Rectangle {
        visible: row.showsRule
        x: row.inset
        y: row.height - height
        width: row.contentWidth
        height: 1
        color: Theme.border
    }

    // The keyboard's ring (the list draws none here) goes round the row's
    // content, not round the card's edges, and leaves a domain's share bar
    // in view.
    Item {
        x: row.inset - 6
        width: row.width - 2 * x
        height: row.kind === "domain" ? 34 : row.height
        KitFocusRing {
            objectName: "lineFocusRing"
            gap: -1
            targetRadius: 5
            visible: row.activeFocus
        }
    }

    Component {
        id: domainLine

        Item {
            id: line
            readonly property real visitsX: width - 4 - 90 - 52 - 64

            MouseArea {
                id: disclosure
                objectName: "disclosure"
                x: 4
                width: 20
                height: 34
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                readonly property string tip: row.expanded ? "Hide pages" : "Show pages" // qmllint disable unqualified
                onClicked: row.viewModel.toggleDomain(row.domain) // qmllint disable unqualified
                onContainsMouseChanged: if (row.linkTip) row.linkTip.track(disclosure, tip, containsMouse) // qmllint disable unqualified
                // The row opens or closes under a pointer that has not moved.
                onTipChanged: if (containsMouse && row.linkTip) row.linkTip.track(disclosure, tip, true) // qmllint disable unqualified
                Accessible.role: Accessible.Button
                Accessible.name: tip
                Accessible.onPressAction: row.viewModel.toggleDomain(row.domain) // qmllint disable unqualified

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    name: row.expanded ? "chevron.down" : "chevron.right" // qmllint disable unqualified
                    color: Theme.textTertiary
                }
            }

            Text {
                x: 24
                width: 28
                height: 34
                verticalAlignment: Text.AlignVCenter
                text: row.rank // qmllint disable unqualified
                textFormat: Text.PlainText
                font: ThemeFont.detail
                color: Theme.textTertiary
            }

            MouseArea {
                id: domainLink
                objectName: "domainLink"
                x: 52
                height: 34
                width: Math.min(domainText.implicitWidth + 4 + 9, Math.max(0, line.visitsX - 8 - x))
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.viewModel.openUrl(row.domain) // qmllint disable unqualified
                onContainsMouseChanged: if (row.linkTip) row.linkTip.track(domainLink, "Open " + row.domain, containsMouse) // qmllint disable unqualified
                Accessible.role: Accessible.Link
                Accessible.name: row.domain // qmllint disable unqualified
                Accessible.onPressAction: row.viewModel.openUrl(row.domain) // qmllint disable unqualified

                Text {
                    id: domainText
                    width: Math.min(implicitWidth, parent.width - 13)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.domain // qmllint disable unqualified
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: ThemeFont.detail
                    color: Theme.textPrimary
                }
                SymbolIcon {
                    x: domainText.width + 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 9
                    height: 9
                    name: "arrow.up.forward.square"
                    color: Theme.textTertiary
                }
            }

            Text {
                x: line.visitsX
                width: 64
                height: 34
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: row.visits // qmllint disable unqualified
                textFormat: Text.PlainText
                font: ThemeFont.detail
                color: Theme.textPrimary
            }
            Text {
                x: line.visitsX + 64
                width: 52
                height: 34
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: row.share // qmllint disable unqualified
                textFormat: Text.PlainText
                font: ThemeFont.detail
                color: Theme.textTertiary
            }
            Text {
                x: line.visitsX + 64 + 52
                width: 90
                height: 34
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: row.lastSeen // qmllint disable unqualified
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: ThemeFont.detail
                color: Theme.textTertiary
            }

            // The share of the listed domains' visits.
            Rectangle {
                objectName: "shareBar"
                y: 34
                width: line.width * row.shareFraction // qmllint disable unqualified
                height: 3
                color: Theme.accentMuted
            }
        }
    }

    Component {
        id: loadingLine

        Item {
            KitBusyIndicator {
                x: 48
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                running: true
                color: Theme.textTertiary
            }
            Text {
                x: 48 + 14 + 8
                anchors.verticalCenter: parent.verticalCenter
                text: "Loading pages..."
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
            }
        }
    }

    Component {
        id: noPagesLine

        Item {
            Text {
                x: 48
                anchors.verticalCenter: parent.verticalCenter
                text: "No page details available"
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
            }
        }
    }

    Component {
        id: pagesHeader

        Rectangle {
            color: Theme.withAlpha(Theme.surfaceAlt, 0.5)

            Text {
                x: 48
                anchors.verticalCenter: parent.verticalCenter
                text: "PAGE"
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 9
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
                color: Theme.textTertiary
            }
            Text {
                x: parent.width - 12 - width
                width: 50
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: "VISITS"
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 9
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
                color: Theme.textTertiary
            }
        }
    }

    Component {
        id: pageLine

        Rectangle {
            id: page
            color: Theme.withAlpha(Theme.surface, 0.3)

            MouseArea {
                id: pageButton
                objectName: "pageButton"
                width: page.width
                height: 41
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: if (row.pageUrl !== "") row.viewModel.openUrl(row.pageUrl) // qmllint disable unqualified
                onContainsMouseChanged: if (row.linkTip) row.linkTip.track(pageButton, row.pageTooltip, containsMouse) // qmllint disable unqualified
                Accessible.role: Accessible.Link
                Accessible.name: row.pageTitle !== "" ? row.pageTitle : row.pagePath // qmllint disable unqualified
                Accessible.onPressAction: if (row.pageUrl !== "") row.viewModel.openUrl(row.pageUrl) // qmllint disable unqualified

                Column {
                    x: 48
                    y: 6
                    width: Math.max(0, parent.width - x - 8 - 9 - 8 - 50 - 12)
                    spacing: 2
                    Text {
                        width: parent.width
                        text: row.pageTitle // qmllint disable unqualified
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: ThemeFont.caption
                        color: Theme.textPrimary
                    }
                    Text {
                        width: parent.width
                        text: row.pagePath // qmllint disable unqualified
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 9
                        color: Theme.textTertiary
                    }
                }
                SymbolIcon {
                    x: parent.width - 12 - 50 - 8 - width
                    y: 9
                    width: 9
                    height: 9
                    name: "arrow.up.forward.square"
                    color: Theme.textTertiary
                }
                Text {
                    x: parent.width - 12 - width
                    y: 6
                    width: 50
                    horizontalAlignment: Text.AlignRight
                    text: row.pageCount // qmllint disable unqualified
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textSecondary
                }
            }

            // The latest visits, newest first; the rest are only counted.
            Flickable {
                visible: row.chips.length > 0 // qmllint disable unqualified
                x: 48
                y: 41 + 4
                width: page.width - x - 12
                height: 20
                clip: true
                contentWidth: strip.implicitWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentWidth > width

                Row {
                    id: strip
                    height: parent.height
                    spacing: 6

                    Repeater {
                        model: row.chips // qmllint disable unqualified

                        Rectangle {
                            id: chip
                            required property visitChip modelData
                            width: chipRow.implicitWidth + 16
                            height: 20
                            radius: 4
                            color: Theme.surfaceAlt

                            Row {
                                id: chipRow
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData.monthDay
                                    textFormat: Text.PlainText
                                    font.family: ThemeFont.monospaceFamily
                                    font.pixelSize: 9
                                    font.weight: Font.Medium
                                    color: Theme.textSecondary
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData.time
                                    textFormat: Text.PlainText
                                    font.family: ThemeFont.monospaceFamily
                                    font.pixelSize: 9
                                    font.weight: Font.DemiBold
                                    color: Theme.textPrimary
                                }
                                SymbolIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 10
                                    height: 10
                                    name: chip.modelData.browserSymbol
                                    color: Theme.textTertiary
                                    knockoutColor: Theme.surfaceAlt
                                }
                            }

                            MouseArea {
                                id: chipArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: row.viewModel.openUrl(chip.modelData.url) // qmllint disable unqualified
                                onContainsMouseChanged: if (row.linkTip) row.linkTip.track(chipArea, "Open " + chip.modelData.url, containsMouse) // qmllint disable unqualified
                                Accessible.role: Accessible.Link
                                Accessible.name: chip.modelData.monthDay + " " + chip.modelData.time
                                Accessible.onPressAction: row.viewModel.openUrl(chip.modelData.url) // qmllint disable unqualified
                            }
                        }
                    }

                    Text {
                        visible: row.moreText !== "" // qmllint disable unqualified
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8
                        rightPadding: 8
                        text: row.moreText // qmllint disable unqualified
                        textFormat: Text.PlainText
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 9
                        font.weight: Font.Medium
                        color: Theme.textTertiary
                    }
                }
            }

            Rectangle {
                x: 48
                y: page.height - height - 1
                width: page.width - 48
                height: 1
                color: Theme.withAlpha(Theme.border, 0.5)
            }
        }
    }
}
