import QtQuick
import Kelvra.Kit
import Kelvra.Blocking

// The capsule that says what a block does now: BLOCKED, VIEWABLE, MIXED,
// NOT ENFORCED, WAITING (for the website blocking helper), XWAYLAND ONLY or
// NO MATCH (an app block no app is tracked by), coloured by `kind`.
Rectangle {
    id: capsule

    // "blocked", "viewable", "mixed", "notEnforced", "waiting", "limited" or "noMatch".
    property string kind: "viewable"
    // Does less than the switch says: drawn as a warning.
    readonly property bool cautions: kind === "notEnforced" || kind === "waiting" || kind === "limited"
                                     || kind === "noMatch"
    property alias text: label.text

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: kind === "blocked" ? Theme.warning
         : kind === "mixed" ? Theme.withAlpha(Theme.accent, 0.85)
         : Theme.withAlpha(Theme.surface, 0.7)
    border.width: kind === "viewable" || cautions ? 1 : 0
    border.color: Theme.border

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: capsule.kind === "blocked" || capsule.kind === "mixed" ? Theme.activeButtonText
             : capsule.cautions ? Theme.warning
             : Theme.textSecondary
    }
}
