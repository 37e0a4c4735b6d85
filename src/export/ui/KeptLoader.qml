import QtQuick

// Builds its component the first time it is wanted and keeps it from then
// on. The export screen's hidden panes and sheets cost nothing until first
// shown (building them all at once held the screen's first frame), and once
// built they keep their state, scroll position and closing animation.
Loader {
    property bool wanted: false
    property bool kept: false

    active: wanted || kept
    onWantedChanged: if (wanted) kept = true
    Component.onCompleted: if (wanted) kept = true
}
