import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Blocking

// One line of the block list: a rule row (single, or a website group's
// parent), a group's summary header, or a nested rule of an expanded group.
// A line's height is set when it is made: its kind's padding around a title
// line, a status text of one or, where the width needs it, two lines, and
// what the block does not reach when there is something to say.
Item {
    id: line

    property BlockingRulesPane rules
    required property string kind
    required property string ruleId
    required property string groupId
    required property string title
    required property string text
    required property string limit
    required property string badge
    required property string badgeText
    required property bool isWebsite
    required property string host
    required property bool isOn
    required property int nestedCount
    required property bool isExpanded
    required property bool isFirstNested
    required property bool isLastNested
    required property int topGap

    readonly property bool nested: kind === "nested"
    readonly property bool isGroupHeader: kind === "parent" || kind === "summary"
    readonly property bool isRule: kind !== "summary"
    readonly property real padding: nested ? 8 : 10
    readonly property real cardHeight: Math.max(nested ? 40 : 46, content.implicitHeight + 2 * padding)

    height: topGap + cardHeight

    function openMenu() {
        menu.popup(card)
    }

    // The guide along a group's nested rows.
    Rectangle {
        visible: line.nested
        x: 17
        y: line.isFirstNested ? 6 : 0
        width: 1
        height: (line.isLastNested ? line.height - 6 : line.height) - y
        color: Theme.withAlpha(Theme.accent, 0.35)
    }

    Rectangle {
        id: card
        x: line.nested ? 34 : 0
        y: line.topGap
        width: line.width - x
        height: line.cardHeight
        radius: 10
        color: Theme.withAlpha(Theme.surface, line.nested ? 0.24 : 0.4)
        // The page and the surface share a colour in most presets: a
        // hairline keeps each row a card of its own.
        border.width: 1
        border.color: line.nested ? Theme.withAlpha(Theme.accentMuted, 0.45) : Theme.border

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: line.openMenu()
        }

        // The line has the keyboard (the list's arrows).
        KitFocusRing {
            objectName: "lineFocusRing"
            gap: -1
            targetRadius: parent.radius
            visible: line.activeFocus
        }

        RowLayout {
            id: content
            x: line.padding
            width: parent.width - 2 * line.padding
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            KitIconButton {
                objectName: "disclosure"
                visible: line.isGroupHeader
                Layout.preferredWidth: 16
                Layout.preferredHeight: 26
                padding: 0
                symbol: line.isExpanded ? "chevron.down" : "chevron.right"
                symbolSize: 11
                color: Theme.textTertiary
                toolTipText: line.isExpanded ? "Collapse nested blocks" : "Expand nested blocks"
                onClicked: line.rules.toggleGroupCollapsed(line.groupId)
            }

            Item {
                Layout.preferredWidth: line.nested ? 22 : 26
                Layout.preferredHeight: line.nested ? 22 : 26

                WebsiteFaviconView {
                    visible: line.isWebsite
                    anchors.centerIn: parent
                    host: line.host
                    compact: line.nested
                }
                AppTargetBadge {
                    visible: !line.isWebsite
                    anchors.centerIn: parent
                    compact: line.nested
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 4

                Row {
                    id: titleRow
                    Layout.fillWidth: true
                    spacing: 6

                    Text {
                        objectName: "lineTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        // Its length, or what the badges leave of the row (elided).
                        width: Math.min(implicitWidth, Math.max(0, titleRow.width - stateBadge.width - titleRow.spacing
                                                                - (nestedCount.visible ? nestedCount.width + titleRow.spacing : 0)))
                        text: line.title
                        textFormat: Text.PlainText
                        font.family: ThemeFont.body.family
                        font.pixelSize: line.nested ? 12 : 13
                        font.weight: Font.DemiBold
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    BlockStateBadge {
                        id: stateBadge
                        objectName: "stateBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        kind: line.badge
                        text: line.badgeText
                    }
                    NestedCountBadge {
                        id: nestedCount
                        objectName: "nestedCount"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: line.isGroupHeader
                        count: line.nestedCount
                    }
                }

                Text {
                    objectName: "lineText"
                    Layout.fillWidth: true
                    text: line.text
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "lineLimit"
                    Layout.fillWidth: true
                    visible: line.limit !== ""
                    text: line.limit
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.warning
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }

            KitSwitch {
                objectName: "ruleSwitch"
                Layout.preferredWidth: implicitIndicatorWidth
                visible: line.isRule
                isOn: line.isOn
                accessibleName: line.title + (line.isOn ? ": On" : ": Off")
                onToggledTo: function(isOn) { line.rules.setRuleEnabled(line.ruleId, isOn) }
            }

            KitIconButton {
                objectName: "deleteButton"
                visible: line.isRule
                symbol: "trash"
                color: Theme.danger
                toolTipText: "Delete block"
                accessibleName: "Delete block " + line.title
                onClicked: line.rules.deleteRule(line.ruleId)
            }
        }
    }

    KitContextMenu {
        id: menu

        KitMenuItem {
            objectName: "disclosureItem"
            visible: line.isGroupHeader
            height: visible ? implicitHeight : 0
            text: line.isExpanded ? "Collapse nested blocks" : "Expand nested blocks"
            onTriggered: line.rules.toggleGroupCollapsed(line.groupId)
        }
        KitMenuItem {
            visible: line.isRule
            height: visible ? implicitHeight : 0
            text: line.isOn ? "Turn off" : "Turn on"
            onTriggered: line.rules.setRuleEnabled(line.ruleId, !line.isOn)
        }
        KitMenuItem {
            visible: line.isRule
            height: visible ? implicitHeight : 0
            text: "Delete"
            onTriggered: line.rules.deleteRule(line.ruleId)
        }
    }
}
