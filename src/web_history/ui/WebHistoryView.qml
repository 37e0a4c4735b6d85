import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.WebHistory

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The web-history screen: one lazy list. Its header holds the title, chips,
// tiles, error panel, tab bar and the selected tab's controls and cards; its
// rows are the selected tab's table (visits, or domains with their pages);
// its footer closes the table's card. Rows are built only as they scroll in.
Item {
    id: root

    required property ScreenContext context

    readonly property alias viewModel: webHistory

    WebHistoryViewModel {
        id: webHistory
        context: root.context
    }

    LinkToolTip {
        id: sharedLinkTip
        objectName: "linkTip"
    }

    KitListView {
        id: list
        objectName: "webHistoryList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 320
        // A row rings what it marks (a visit's line, not its day heading).
        drawsRowFocus: false

        // The header grows when content replaces the skeleton, when a panel
        // comes or goes and when the tab changes; a list the user has not
        // scrolled stays at its top (the view on its own keeps the end).
        property bool keepsTop: true
        onMovementEnded: keepsTop = atYBeginning
        onKeyboardScrolled: keepsTop = atYBeginning
        function holdTop() {
            if (keepsTop)
                positionViewAtBeginning()
        }

        header: WebHistoryListHeader {
            width: list.width // qmllint disable unqualified
            context: root.context // qmllint disable unqualified
            viewModel: webHistory // qmllint disable unqualified
            onHeightChanged: Qt.callLater(list.holdTop) // qmllint disable unqualified
        }

        footer: TableBottom {
            width: list.width // qmllint disable unqualified
            visible: height > 0
            height: root.showsTableBottom ? implicitHeight : 0 // qmllint disable unqualified
            note: webHistory.tab === WebHistoryViewModel.Timeline && webHistory.showsTimelineFooter // qmllint disable unqualified
                  ? "SHOWING LATEST 500 VISITS" : ""
        }
    }

    readonly property bool showsTableBottom: !webHistory.showsSkeleton
        && ((webHistory.tab === WebHistoryViewModel.Timeline && !webHistory.showsTimelineEmpty)
            || (webHistory.tab === WebHistoryViewModel.TopDomains && webHistory.hasDomains))

    Component {
        id: visitDelegate
        VisitRow {
            width: ListView.view.width
            viewModel: webHistory // qmllint disable unqualified
            linkTip: sharedLinkTip // qmllint disable unqualified
        }
    }

    Component {
        id: domainDelegate
        DomainTableRow {
            width: ListView.view.width
            viewModel: webHistory // qmllint disable unqualified
            linkTip: sharedLinkTip // qmllint disable unqualified
        }
    }

    // Model and delegate change together: a delegate never meets the rows
    // of the other table.
    function showRows() {
        const rows = webHistory.showsSkeleton ? null
                   : webHistory.tab === WebHistoryViewModel.Timeline ? webHistory.visits
                   : webHistory.tab === WebHistoryViewModel.TopDomains ? webHistory.domainRows
                   : null
        const delegate = webHistory.tab === WebHistoryViewModel.TopDomains ? domainDelegate : visitDelegate
        if (!list.show(rows, delegate))
            return
        list.keepsTop = true
        list.positionViewAtBeginning()
    }

    Connections {
        target: webHistory
        function onTabChanged() { root.showRows() }
        function onLoadingChanged() { root.showRows() }
    }
    Component.onCompleted: showRows()
}
