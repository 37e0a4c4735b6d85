import QtQuick
import Kelvra.Kit

// Qt.callLater is a method; Qt 6.4's qmllint takes it for a property.

// A list whose rows change under controls that hold the keyboard: a search
// field or a form in its header, a tab bar above a table. A list view hands
// the keyboard to its current row, and a new model or a change of rows makes
// a row current, so a search field lost the keyboard at the first keystroke
// that filtered the rows. Here no row is current until the user moves into
// the rows with the arrow keys, none stays current once the keyboard leaves
// them, and a new model gives the keyboard back to the header or footer item
// that held it. Set `rows` (or call show()), never `model`.
//
// The keyboard goes in and out of the rows as it does in a list under a
// search box: Down in the header marks the first row with the focus ring,
// Up and Down move between rows, Up from the first row and Escape go back
// to the header control it came from, and a letter (or Backspace) typed on
// a row is typed there. A row acts on Return and Space itself (Keys
// handlers on its delegate) as a click on it does. Whatever takes the
// keyboard in the list (Tab, a row) is scrolled into view.
ListView {
    id: list

    // The rows shown; null shows none (while a screen loads or has failed).
    property var rows: null
    // Whether the list draws the ring round the row that has the keyboard;
    // a delegate that draws its own sets this false.
    property bool drawsRowFocus: true
    // The header or footer control the keyboard was in last: the rows give
    // the keyboard back to it.
    property Item keyboardHome: null

    readonly property bool keyboardOnRow: currentItem !== null && Window.activeFocusItem === currentItem

    // The list scrolled to show what has the keyboard (PageListView stops
    // holding its top).
    signal keyboardScrolled()

    function holds(ancestor, item) {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor)
                return true
        }
        return false
    }

    // Shows `newModel` through `newDelegate`; a new delegate never meets the
    // old rows. Returns whether anything changed.
    function show(newModel, newDelegate) {
        if (model === newModel && delegate === newDelegate)
            return false
        const keyboard = Window.activeFocusItem
        const keyboardInSections = keyboard !== null && (holds(headerItem, keyboard) || holds(footerItem, keyboard))
        const keyboardInRows = keyboard !== null && !keyboardInSections && holds(contentItem, keyboard)
        if (delegate !== newDelegate) {
            model = null
            delegate = newDelegate
        }
        model = newModel
        currentIndex = -1
        if (keyboardInSections && !keyboard.activeFocus)
            keyboard.forceActiveFocus()
        else if (keyboardInRows)
            goHome()
        return true
    }

    function releaseRow() {
        if (currentIndex !== -1 && !holds(currentItem, Window.activeFocusItem))
            currentIndex = -1
    }

    // Gives the keyboard back to the header or footer control it came from,
    // as a keyboard move: a button there shows its focus ring.
    function goHome() {
        currentIndex = -1
        if (keyboardHome !== null && keyboardHome.visible && keyboardHome.enabled)
            keyboardHome.forceActiveFocus(Qt.BacktabFocusReason)
    }

    function moveToRow(index) {
        currentIndex = index
        positionViewAtIndex(index, ListView.Contain)
        if (currentItem !== null)
            currentItem.forceActiveFocus(Qt.OtherFocusReason)
        keyboardScrolled()
    }

    // What typing is: printable text without a command modifier, and
    // Backspace.
    function isTyping(event) {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return false
        if (event.key === Qt.Key_Backspace)
            return true
        return event.text.length > 0 && event.text.charCodeAt(0) >= 0x20 && event.text.charCodeAt(0) !== 0x7f
    }

    function onKey(event) {
        if (!keyNavigationEnabled)
            return
        const keyboard = Window.activeFocusItem
        if (keyboard === null)
            return
        const arrow = event.key === Qt.Key_Up || event.key === Qt.Key_Down
        if (currentIndex !== -1 && keyboard === currentItem) {
            if (event.key === Qt.Key_Up) {
                if (currentIndex > 0)
                    moveToRow(currentIndex - 1)
                else
                    goHome()
            } else if (event.key === Qt.Key_Down) {
                if (currentIndex < count - 1)
                    moveToRow(currentIndex + 1)
            } else if (keyboardHome !== null && (event.key === Qt.Key_Escape || isTyping(event))) {
                goHome()
                if (event.key !== Qt.Key_Escape)
                    Kit.typeInto(Window.activeFocusItem, event.key, event.modifiers, event.text)
            } else {
                return
            }
            event.accepted = true
        } else if (arrow && holds(headerItem, keyboard)) {
            // Only plain arrows: Shift and Ctrl with them select and move
            // in the field.
            if (event.key === Qt.Key_Down && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier && count > 0)
                moveToRow(0)
            event.accepted = true
        } else if (arrow) {
            // A control in a row or the footer: a plain list would make a
            // row current and take the keyboard from it.
            event.accepted = true
        }
    }

    // The tab stops in `item` (itself included), in the order Tab visits
    // them.
    function stopsIn(item) {
        const stops = []
        const walk = at => {
            if (!at.visible || !at.enabled)
                return
            if (at.activeFocusOnTab)
                stops.push(at)
            for (let i = 0; i < at.children.length; ++i)
                walk(at.children[i])
        }
        if (item !== null)
            walk(item)
        return stops
    }

    // The row `index`, made (and scrolled to) when it is not there yet.
    function rowAt(index) {
        if (index < 0 || index >= count)
            return null
        let row = itemAtIndex(index)
        if (row === null) {
            positionViewAtIndex(index, ListView.Contain)
            row = itemAtIndex(index)
        }
        return row
    }

    // The row holding `item`, or -1.
    function rowOf(item) {
        for (let at = item; at !== null && at.parent !== null; at = at.parent) {
            if (at.parent === contentItem)
                return at === headerItem || at === footerItem ? -1 : indexAt(at.x + at.width / 2, at.y + at.height / 2)
        }
        return -1
    }

    function focusStop(stop, reason) {
        if (stop === null)
            return false
        stop.forceActiveFocus(reason)
        return true
    }

    // The first stop of the rows from `from` on (or, going back, the last
    // stop of the rows up to `from`); rows are all made alike, so one
    // without a stop means none has one.
    function stopInRows(from, forward) {
        const row = rowAt(from)
        const stops = stopsIn(row)
        if (stops.length === 0)
            return null
        return forward ? stops[0] : stops[stops.length - 1]
    }

    // The stop after (or before) `keyboard` outside the list.
    function stopOutside(keyboard, forward) {
        let next = keyboard.nextItemInFocusChain(forward)
        for (let guard = 0; next !== null && next !== keyboard && holds(list, next) && guard < 1000; ++guard)
            next = next.nextItemInFocusChain(forward)
        return next !== null && !holds(list, next) ? next : null
    }

    // Tab and Shift+Tab in the order the page is read: the header, row
    // after row (made as they are reached), the footer. A list makes its
    // rows as they scroll in and its footer before them, so the window's
    // own order would skip rows and visit the footer first.
    function routeTab(forward) {
        const keyboard = Window.activeFocusItem
        if (keyboard === null || !holds(contentItem, keyboard))
            return false
        const reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason
        const headerStops = stopsIn(headerItem)
        const footerStops = stopsIn(footerItem)
        const row = rowOf(keyboard)
        let target = null
        if (holds(headerItem, keyboard)) {
            const at = headerStops.indexOf(keyboard)
            if (at === -1 || (forward ? at < headerStops.length - 1 : at > 0))
                return false
            target = forward ? (stopInRows(0, true) ?? footerStops[0] ?? stopOutside(keyboard, true))
                             : stopOutside(keyboard, false)
        } else if (holds(footerItem, keyboard)) {
            const at = footerStops.indexOf(keyboard)
            if (at === -1 || (forward ? at < footerStops.length - 1 : at > 0))
                return false
            target = forward ? stopOutside(keyboard, true)
                             : (stopInRows(count - 1, false) ?? headerStops[headerStops.length - 1] ?? stopOutside(keyboard, false))
        } else if (row !== -1) {
            const stops = stopsIn(itemAtIndex(row))
            const at = stops.indexOf(keyboard)
            if (forward && at !== -1 && at < stops.length - 1)
                target = stops[at + 1]
            else if (!forward && at > 0)
                target = stops[at - 1]
            else if (forward && at === -1 && stops.length > 0)
                target = stops[0]  // from the row itself into its controls
            else if (forward)
                target = row + 1 < count ? stopInRows(row + 1, true) : (footerStops[0] ?? stopOutside(keyboard, true))
            else
                target = row > 0 ? stopInRows(row - 1, false) : (headerStops[headerStops.length - 1] ?? stopOutside(keyboard, false))
        } else {
            return false
        }
        return focusStop(target ?? null, reason)
    }

    // Scrolls `item` (in the list) fully into view when it fits.
    function reveal(item) {
        const box = item.mapToItem(list, 0, 0, item.width, item.height)
        const margin = 4
        if (box.height + 2 * margin > height)
            return
        let shift = 0
        if (box.y < margin)
            shift = box.y - margin
        else if (box.y + box.height > height - margin)
            shift = box.y + box.height - height + margin
        if (shift === 0)
            return
        const top = originY
        const bottom = Math.max(originY, originY + contentHeight - height)
        contentY = Math.max(top, Math.min(bottom, contentY + shift))
        keyboardScrolled()
    }

    // The keyboard fell on the list or on a container in a row (the row
    // or its editor is gone): back to the current row, or to the header.
    function keyboardFell() {
        const keyboard = Window.activeFocusItem
        if (keyboard === null || !holds(list, keyboard) || !Kit.isEmptyFocusScope(keyboard))
            return
        if (currentItem !== null)
            currentItem.forceActiveFocus(Qt.OtherFocusReason)
        else
            goHome()
    }

    function keyboardMoved() {
        const keyboard = Window.activeFocusItem
        if (keyboard === null)
            return
        if (keyboard === list || (holds(contentItem, keyboard) && Kit.isEmptyFocusScope(keyboard))) {
            Qt.callLater(list.keyboardFell) // qmllint disable type
            return
        }
        if (!holds(contentItem, keyboard))
            return
        if (holds(headerItem, keyboard) || holds(footerItem, keyboard))
            keyboardHome = keyboard
        if (!moving)
            reveal(keyboard)
    }

    currentIndex: -1
    highlightFollowsCurrentItem: false

    onRowsChanged: show(rows, delegate)
    Component.onCompleted: if (rows !== null) show(rows, delegate)

    Keys.onPressed: event => list.onKey(event)

    // The ring round the row that has the keyboard, inside its edges: the
    // list clips, and rows stand edge to edge.
    Item {
        objectName: "rowFocusRing"
        parent: list.contentItem
        z: 3
        x: list.currentItem !== null ? list.currentItem.x : 0
        y: list.currentItem !== null ? list.currentItem.y : 0
        width: list.currentItem !== null ? list.currentItem.width : 0
        height: list.currentItem !== null ? list.currentItem.height : 0
        visible: list.drawsRowFocus && list.keyboardOnRow

        KitFocusRing {
            visible: true
            gap: -1
            targetRadius: 5
        }
    }

    ListTabOrder {
        view: list
    }

    Connections {
        target: list.Window.window
        function onActiveFocusItemChanged() {
            list.keyboardMoved()
            Qt.callLater(list.releaseRow) // qmllint disable type
        }
    }
}
