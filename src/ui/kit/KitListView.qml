import QtQuick

// Qt.callLater is a method; Qt 6.4's qmllint takes it for a property.

// A list whose rows change under controls that hold the keyboard: a search
// field or a form in its header, a tab bar above a table. A list view hands
// the keyboard to its current row, and a new model or a change of rows makes
// a row current, so a search field lost the keyboard at the first keystroke
// that filtered the rows. Here no row is current until the user moves into
// the rows with the arrow keys, none stays current once the keyboard leaves
// them, and a new model gives the keyboard back to the header or footer item
// that held it. Set `rows` (or call show()), never `model`.
ListView {
    id: list

    // The rows shown; null shows none (while a screen loads or has failed).
    property var rows: null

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
        if (delegate !== newDelegate) {
            model = null
            delegate = newDelegate
        }
        model = newModel
        currentIndex = -1
        if (keyboardInSections && !keyboard.activeFocus)
            keyboard.forceActiveFocus()
        return true
    }

    function releaseRow() {
        if (currentIndex !== -1 && !holds(currentItem, Window.activeFocusItem))
            currentIndex = -1
    }

    currentIndex: -1
    highlightFollowsCurrentItem: false

    onRowsChanged: show(rows, delegate)
    Component.onCompleted: if (rows !== null) show(rows, delegate)

    Connections {
        target: list.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(list.releaseRow) } // qmllint disable type
    }
}
