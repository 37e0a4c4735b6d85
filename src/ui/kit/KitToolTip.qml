import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A tooltip in the theme's colours: inverted, like the primary button.
// It belongs to the spot under the pointer: when the page it sits on
// scrolls, what is under the pointer changes while the pointer itself has
// not moved (so no hover handler hears it leave), and the tooltip goes with
// the spot instead of riding along with the page. It comes back with the
// next hover.
ToolTip {
    id: tip

    // The scrolling page the tooltip's item sits on, found when it opens.
    property Item scrollingPage: null

    function enclosingPage() {
        for (let item = tip.parent; item; item = item.parent) {
            if (item.contentY !== undefined && item.flicking !== undefined)
                return item
        }
        return null
    }

    delay: 600
    padding: 6

    onAboutToShow: scrollingPage = enclosingPage()
    onClosed: scrollingPage = null

    Connections {
        target: tip.scrollingPage
        function onContentYChanged() { tip.close() }
        function onContentXChanged() { tip.close() }
    }

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: Theme.background
    }

    background: Rectangle {
        radius: 5
        color: Theme.textPrimary
    }
}
