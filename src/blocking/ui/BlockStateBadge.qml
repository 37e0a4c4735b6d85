import QtQuick
import Kelvra.Kit
import Kelvra.Blocking

// The capsule that says what a block does now: BLOCKED, VIEWABLE, MIXED,
// NOT ENFORCED or WAITING (for the website blocking helper), coloured by `kind`.
Rectangle {
    id: capsule

    // "blocked", "viewable", "mixed", "notEnforced" or "waiting".
    property string kind: "viewable"
    property alias text: label.text

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: kind === "blocked" ? Theme.warning
         : kind === "mixed" ? Theme.withAlpha(Theme.accent, 0.85)
         : Theme.withAlpha(Theme.surface, 0.7)
    border.width: kind === "viewable" || kind === "notEnforced" || kind === "waiting" ? 1 : 0
    border.color: Theme.border

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: capsule.kind === "blocked" || capsule.kind === "mixed" ? Theme.activeButtonText
             : capsule.kind === "notEnforced" || capsule.kind === "waiting" ? Theme.warning
             : Theme.textSecondary
    }
}
