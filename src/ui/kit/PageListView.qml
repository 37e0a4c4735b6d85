import QtQuick

// Qt.callLater is a method; Qt 6.4's qmllint takes it for a property.

// A screen that is one list: its header holds the screen's sections and its
// rows are the table; the rows leave the keyboard to the header's controls
// (KitListView). A list that has been scrolled keeps the first row it
// shows in place when the header above it grows or shrinks; a page does the
// opposite until the user scrolls: it opens at its top, and stays there when
// content replaces the progress indicator or a reload resizes the sections.
// Once scrolled, reloads keep the place the user chose.
KitListView {
    id: list

    // Whether the page holds its top: until the user scrolls away from it.
    property bool keepsTop: true

    function holdTop() {
        if (keepsTop && !moving)
            positionViewAtBeginning()
    }
    // A new model or a screen shown anew starts at the top again.
    function backToTop() {
        keepsTop = true
        Qt.callLater(holdTop) // qmllint disable type
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds

    onMovementEnded: keepsTop = atYBeginning
    onKeyboardScrolled: keepsTop = atYBeginning
    onModelChanged: backToTop()
    onCountChanged: Qt.callLater(holdTop) // qmllint disable type
    onOriginYChanged: Qt.callLater(holdTop) // qmllint disable type
    onContentHeightChanged: Qt.callLater(holdTop) // qmllint disable type

    Connections {
        target: list.headerItem
        function onHeightChanged() { Qt.callLater(list.holdTop) } // qmllint disable type
    }
}
