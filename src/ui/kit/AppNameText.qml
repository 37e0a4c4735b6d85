import QtQuick
import Kelvra.Kit

// One app's name as the user chose to see app names (short or full), as
// plain text. Follows a change of the display mode and names that the
// provider learns later without a reload. Font, colour and line limit come
// from the caller; one line, elided at the end, unless it says otherwise.
Text {
    id: root

    property AppIconProvider provider: null
    property string rawName

    text: root.provider ? root.provider.shownName(root.rawName, root.provider.revision) : root.rawName
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
    font: ThemeFont.body
    color: Theme.textPrimary
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
