pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.Export

// The window filter's advanced time filters: times of day, weekdays and
// session lengths, each written into the filter at once. Done only closes.
// At least 520 px high, and as high as its content wants (each time range
// adds a row); given less, the blocks between the title and Done scroll,
// so Done always stays in view.
Rectangle {
    id: panel

    property ScreenFilter filter: null

    signal done()

    readonly property int inset: 20
    readonly property int blockSpacing: 14

    implicitWidth: 360
    implicitHeight: Math.max(520, inset + header.implicitHeight + blockSpacing + blocks.implicitHeight
                                  + blockSpacing + doneButton.implicitHeight + inset)
    radius: 16
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    AdvancedTimeFiltersModel {
        id: advanced
        filter: panel.filter
    }

    RowLayout {
        id: header
        x: panel.inset
        y: panel.inset
        width: panel.width - 2 * panel.inset
        Text {
            Layout.fillWidth: true
            text: qsTr("Advanced Filters")
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 16
            font.weight: Font.Bold
            color: Theme.textPrimary
        }
        PlainButton {
            objectName: "clearAllFilters"
            visible: advanced.hasAdvancedTimeFilters
            text: qsTr("Clear All")
            textColor: Theme.danger
            pixelSize: 11
            onClicked: advanced.clearAll()
        }
    }

    Flickable {
        id: scroller
        objectName: "filtersScroller"
        y: header.y + header.height + panel.blockSpacing
        width: panel.width
        height: Math.max(0, doneButton.y - panel.blockSpacing - y)
        contentHeight: blocks.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Always shown while something is out of view: the clipped blocks
        // say too little about it.
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: blocks
            x: panel.inset
            width: panel.width - 2 * panel.inset
            spacing: panel.blockSpacing

            Separator {}

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    BlockTitle {
                        Layout.fillWidth: true
                        text: qsTr("Time of Day")
                    }
                    PlainButton {
                        objectName: "addRange"
                        text: qsTr("Add Range")
                        leadingSymbol: "plus"
                        textColor: Theme.accent
                        pixelSize: 10
                        onClicked: advanced.addRange()
                    }
                }
                Text {
                    visible: !advanced.hasRanges
                    text: qsTr("No time ranges set — showing all hours")
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                }
                Repeater {
                    model: advanced.ranges
                    delegate: Rectangle {
                        id: rangeRow
                        required property string title
                        required property string subtitle
                        required property string group
                        Layout.fillWidth: true
                        implicitHeight: 44
                        radius: 8
                        color: Theme.withAlpha(Theme.accent, 0.1)
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 8
                            spacing: 8
                            KitPopUpPicker {
                                implicitWidth: 88
                                options: advanced.hourOptions
                                value: Number(rangeRow.title)
                                accessibleName: qsTr("From")
                                onPicked: function(value) { advanced.setRangeStart(Number(rangeRow.group), value) }
                            }
                            Text {
                                text: "\u2192"
                                textFormat: Text.PlainText
                                color: Theme.textTertiary
                            }
                            KitPopUpPicker {
                                implicitWidth: 88
                                options: advanced.hourOptions
                                value: Number(rangeRow.subtitle)
                                accessibleName: qsTr("To")
                                onPicked: function(value) { advanced.setRangeEnd(Number(rangeRow.group), value) }
                            }
                            Item { Layout.fillWidth: true }
                            AbstractButton {
                                Layout.preferredWidth: 18
                                Layout.preferredHeight: 18
                                onClicked: advanced.removeRange(Number(rangeRow.group))
                                Accessible.role: Accessible.Button
                                Accessible.name: qsTr("Remove range")
                                contentItem: SymbolIcon {
                                    name: "xmark.circle.fill"
                                    color: Theme.textTertiary
                                    knockoutColor: Theme.surface
                                }
                            }
                        }
                    }
                }
                Row {
                    spacing: 6
                    Repeater {
                        model: [
                            { key: "morning", title: qsTr("Morning") },
                            { key: "work", title: qsTr("Work") },
                            { key: "evening", title: qsTr("Evening") },
                            { key: "night", title: qsTr("Night") }
                        ]
                        delegate: ChoiceButton {
                            required property var modelData
                            text: modelData.title
                            onClicked: advanced.applyQuickRange(modelData.key)
                        }
                    }
                }
            }

            Separator {}

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    BlockTitle {
                        Layout.fillWidth: true
                        text: qsTr("Days of Week")
                    }
                    PlainButton {
                        objectName: "allDays"
                        visible: advanced.hasWeekdayFilter
                        text: qsTr("All Days")
                        textColor: Theme.textTertiary
                        pixelSize: 10
                        onClicked: advanced.allDays()
                    }
                }
                Row {
                    spacing: 6
                    Repeater {
                        model: advanced.days
                        delegate: ChoiceButton {
                            required property var modelData
                            objectName: "day" + modelData.day
                            width: 36
                            height: 32
                            text: modelData.label
                            active: modelData.state === "selected"
                            dimmed: modelData.state === "all"
                            onClicked: advanced.toggleDay(modelData.day)
                        }
                    }
                }
                Row {
                    spacing: 6
                    ChoiceButton {
                        text: qsTr("Weekdays")
                        active: advanced.isWeekdaysOnly
                        onClicked: advanced.applyWeekdaySet("weekdays")
                    }
                    ChoiceButton {
                        text: qsTr("Weekend")
                        active: advanced.isWeekendOnly
                        onClicked: advanced.applyWeekdaySet("weekend")
                    }
                }
            }

            Separator {}

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                BlockTitle { text: qsTr("Session Duration") }
                Caption { text: qsTr("Minimum") }
                Row {
                    spacing: 6
                    Repeater {
                        model: advanced.minimumChoices
                        delegate: ChoiceButton {
                            required property var modelData
                            text: modelData.label
                            active: modelData.active
                            onClicked: advanced.setMinimum(modelData.seconds)
                        }
                    }
                }
                Caption { text: qsTr("Maximum") }
                Row {
                    spacing: 6
                    Repeater {
                        model: advanced.maximumChoices
                        delegate: ChoiceButton {
                            required property var modelData
                            text: modelData.label
                            active: modelData.active
                            onClicked: advanced.setMaximum(modelData.seconds)
                        }
                    }
                }
                Row {
                    visible: advanced.durationSummary !== ""
                    topPadding: 4
                    spacing: 4
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        name: "timer"
                        color: Theme.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: advanced.durationSummary
                        textFormat: Text.PlainText
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: Theme.accent
                    }
                }
            }
        }
    }

    ExportProminentButton {
        id: doneButton
        objectName: "filtersDone"
        x: panel.inset
        y: panel.height - panel.inset - height
        width: panel.width - 2 * panel.inset
        topPadding: 8
        bottomPadding: 8
        text: qsTr("Done")
        onClicked: panel.done()
    }

    component Separator: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.withAlpha(Theme.border, 0.3)
    }

    component BlockTitle: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.textSecondary
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 10
        font.weight: Font.Medium
        color: Theme.textTertiary
    }

    component PlainButton: AbstractButton {
        id: plain
        property color textColor: Theme.accent
        property int pixelSize: 11
        property string leadingSymbol: ""
        opacity: down ? 0.7 : 1
        Accessible.role: Accessible.Button
        Accessible.name: text
        contentItem: Row {
            spacing: 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: plain.leadingSymbol !== ""
                width: 10
                height: 10
                name: plain.leadingSymbol
                color: plain.textColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: plain.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: plain.pixelSize
                font.weight: Font.DemiBold
                color: plain.textColor
            }
        }
    }

    // A bordered choice: accent with a white label when active; a light
    // accent wash when every choice counts (dimmed).
    component ChoiceButton: AbstractButton {
        id: choice
        property bool active: false
        property bool dimmed: false
        leftPadding: 8
        rightPadding: 8
        topPadding: 5
        bottomPadding: 5
        opacity: down ? 0.76 : 1
        Accessible.role: Accessible.Button
        Accessible.name: text
        background: Rectangle {
            radius: 6
            color: choice.active ? Theme.accent
                                 : (choice.dimmed ? Theme.withAlpha(Theme.accent, 0.3)
                                                  : "transparent")
            border.width: choice.active ? 0 : 1
            border.color: Theme.border
        }
        contentItem: Text {
            text: choice.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: choice.active ? "white" : (choice.dimmed ? Theme.textSecondary : Theme.textTertiary)
        }
    }
}
