pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// The filter-preset editor: name and description, apps kept or left out,
// times of day, days of the week and session lengths, all on a working copy
// that Save hands back and Cancel drops.
ExportSheet {
    id: sheet

    property PresetEditorModel editor: null
    property AppIconProvider provider: null

    objectName: "presetEditorSheet"
    sheetWidth: 500
    sheetHeight: 600
    shown: editor !== null
    onDismissed: if (editor) editor.cancel()

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        Text {
            objectName: "editorTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            text: sheet.editor ? sheet.editor.title : ""
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }
        Rule {}

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                x: 20
                width: scroller.availableWidth - 40
                spacing: 24

                Item { Layout.preferredHeight: 0 }

                // NAME
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    SectionHeading { text: qsTr("NAME") }
                    KitTextField {
                        objectName: "presetName"
                        Layout.fillWidth: true
                        text: sheet.editor ? sheet.editor.name : ""
                        placeholderText: qsTr("Enter preset name")
                        font.pixelSize: 14
                        onTextEdited: sheet.editor.name = text
                    }
                    KitTextField {
                        objectName: "presetDescription"
                        Layout.fillWidth: true
                        text: sheet.editor ? sheet.editor.descriptionText : ""
                        placeholderText: qsTr("Description (optional)")
                        font.pixelSize: 12
                        onTextEdited: sheet.editor.descriptionText = text
                    }
                }

                // APPS
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        SectionHeading {
                            Layout.fillWidth: true
                            text: qsTr("APPS")
                        }
                        LinkButton {
                            objectName: "clearApps"
                            visible: sheet.editor !== null && sheet.editor.hasApps
                            text: qsTr("Clear")
                            textColor: Theme.textTertiary
                            onClicked: sheet.editor.clearApps()
                        }
                    }
                    KitSegmentedPicker {
                        objectName: "filterMode"
                        Layout.fillWidth: true
                        options: ["include", "exclude"]
                        value: sheet.editor ? sheet.editor.appFilterMode : "include"
                        titleFor: function(option) { return option === "include" ? qsTr("Include only") : qsTr("Exclude") }
                        accessibleName: qsTr("Filter Mode")
                        onPicked: function(value) { sheet.editor.appFilterMode = value }
                    }
                    AbstractButton {
                        id: selectApps
                        objectName: "selectApps"
                        Layout.fillWidth: true
                        visible: sheet.editor !== null && !sheet.editor.hasApps
                        topPadding: 12
                        bottomPadding: 12
                        opacity: down ? 0.7 : 1
                        onClicked: sheet.editor.openAppPicker()
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Select apps to filter")
                        background: Rectangle {
                            radius: 8
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.withAlpha(Theme.accent, 0.3)
                        }
                        contentItem: Item { // qmllint disable deferred-property-id
                            implicitHeight: selectAppsRow.implicitHeight
                            Row {
                                id: selectAppsRow
                                anchors.centerIn: parent
                                spacing: 6
                                SymbolIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 13
                                    height: 13
                                    name: "plus.circle"
                                    color: Theme.accent
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: qsTr("Select apps to filter")
                                    textFormat: Text.PlainText
                                    font.family: ThemeFont.body.family
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                    color: Theme.accent
                                }
                            }
                        }
                    }
                    Rectangle {
                        objectName: "appChipsCard"
                        Layout.fillWidth: true
                        visible: sheet.editor !== null && sheet.editor.hasApps
                        implicitHeight: chipsColumn.implicitHeight + 24
                        radius: 8
                        color: Theme.withAlpha(Theme.accent, 0.05)
                        ColumnLayout {
                            id: chipsColumn
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8
                            FlowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Repeater {
                                    model: sheet.editor ? sheet.editor.appChips : null
                                    delegate: Rectangle {
                                        id: chip
                                        required property string key
                                        required property string title
                                        implicitWidth: chipRow.implicitWidth + 16
                                        implicitHeight: chipRow.implicitHeight + 8
                                        radius: 6
                                        color: Theme.neutralSurface
                                        Row {
                                            id: chipRow
                                            anchors.centerIn: parent
                                            spacing: 5
                                            AppIconView {
                                                anchors.verticalCenter: parent.verticalCenter
                                                provider: sheet.provider
                                                bundleID: chip.key
                                                size: 12
                                            }
                                            Text {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: chip.title
                                                textFormat: Text.PlainText
                                                font.family: ThemeFont.body.family
                                                font.pixelSize: 11
                                                font.weight: Font.Medium
                                                color: Theme.textPrimary
                                            }
                                            AbstractButton {
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: 12
                                                height: 12
                                                onClicked: sheet.editor.removeApp(chip.key)
                                                Accessible.role: Accessible.Button
                                                Accessible.name: qsTr("Remove %1").arg(chip.title)
                                                contentItem: SymbolIcon {
                                                    name: "xmark"
                                                    color: Theme.textTertiary
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                            LinkButton {
                                objectName: "editSelection"
                                text: qsTr("Edit Selection")
                                linkSymbol: "pencil"
                                onClicked: sheet.editor.openAppPicker()
                            }
                        }
                    }
                    Text {
                        text: sheet.editor ? sheet.editor.modeDescription : ""
                        textFormat: Text.PlainText
                        font.family: ThemeFont.body.family
                        font.pixelSize: 11
                        color: Theme.textTertiary
                    }
                }

                // TIME OF DAY
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        SectionHeading {
                            Layout.fillWidth: true
                            text: qsTr("TIME OF DAY")
                        }
                        LinkButton {
                            id: addRange
                            objectName: "addRange"
                            text: qsTr("Add")
                            linkSymbol: "plus"
                            onClicked: rangeMenu.popup(addRange, 0, addRange.height)
                            KitContextMenu {
                                id: rangeMenu
                                KitMenuItem {
                                    text: qsTr("Work Hours (9 AM – 5 PM)")
                                    onTriggered: sheet.editor.addQuickRange(0)
                                }
                                KitMenuItem {
                                    text: qsTr("Early Morning (5 AM – 9 AM)")
                                    onTriggered: sheet.editor.addQuickRange(1)
                                }
                                KitMenuItem {
                                    text: qsTr("Evening (5 PM – 10 PM)")
                                    onTriggered: sheet.editor.addQuickRange(2)
                                }
                                KitMenuItem {
                                    text: qsTr("Late Night (10 PM – 5 AM)")
                                    onTriggered: sheet.editor.addQuickRange(3)
                                }
                                KitMenuSeparator {}
                                KitMenuItem {
                                    text: qsTr("Custom Range...")
                                    onTriggered: sheet.editor.beginCustomRange()
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "noTimeFilters"
                        visible: sheet.editor !== null && !sheet.editor.hasTimeRanges
                        topPadding: 8
                        bottomPadding: 8
                        text: qsTr("No time filters – all hours included")
                        textFormat: Text.PlainText
                        font.family: ThemeFont.body.family
                        font.pixelSize: 12
                        color: Theme.textTertiary
                    }
                    Repeater {
                        model: sheet.editor ? sheet.editor.timeRanges : null
                        delegate: Rectangle {
                            id: rangeRow
                            required property string key
                            required property string title
                            Layout.fillWidth: true
                            implicitHeight: 36
                            radius: 8
                            color: Theme.neutralSurface
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                spacing: 8
                                SymbolIcon {
                                    Layout.preferredWidth: 13
                                    Layout.preferredHeight: 13
                                    name: "clock"
                                    color: Theme.accent
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: rangeRow.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: ThemeFont.body.family
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                    color: Theme.textPrimary
                                }
                                IconButton {
                                    iconSymbol: "pencil"
                                    label: qsTr("Edit range")
                                    onClicked: sheet.editor.editRange(rangeRow.key)
                                }
                                IconButton {
                                    iconSymbol: "xmark.circle.fill"
                                    label: qsTr("Remove range")
                                    onClicked: sheet.editor.removeRange(rangeRow.key)
                                }
                            }
                        }
                    }
                }

                // DAYS OF WEEK
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        SectionHeading {
                            Layout.fillWidth: true
                            text: qsTr("DAYS OF WEEK")
                        }
                        LinkButton {
                            id: quickDays
                            objectName: "quickDays"
                            text: qsTr("Quick Select")
                            onClicked: daysMenu.popup(quickDays, 0, quickDays.height)
                            KitContextMenu {
                                id: daysMenu
                                KitMenuItem {
                                    text: qsTr("All Days")
                                    onTriggered: sheet.editor.selectDays("all")
                                }
                                KitMenuItem {
                                    text: qsTr("Weekdays Only")
                                    onTriggered: sheet.editor.selectDays("weekdays")
                                }
                                KitMenuItem {
                                    text: qsTr("Weekends Only")
                                    onTriggered: sheet.editor.selectDays("weekends")
                                }
                            }
                        }
                    }
                    Row {
                        spacing: 6
                        Repeater {
                            model: [qsTr("S"), qsTr("M"), qsTr("T"), qsTr("W"), qsTr("T"), qsTr("F"), qsTr("S")]
                            delegate: AbstractButton {
                                id: dayButton
                                required property string modelData
                                required property int index
                                readonly property bool selected: sheet.editor !== null && sheet.editor.weekdayStates[index] === true
                                objectName: "day" + index
                                width: 36
                                height: 36
                                onClicked: sheet.editor.toggleDay(index)
                                Accessible.role: Accessible.CheckBox
                                Accessible.checked: selected
                                Accessible.name: Qt.locale().standaloneDayName(index, Locale.LongFormat)
                                background: Rectangle {
                                    radius: 18
                                    color: dayButton.selected ? Theme.accent : Theme.neutralSurface
                                }
                                contentItem: Text {
                                    text: dayButton.modelData
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font.family: ThemeFont.body.family
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: dayButton.selected ? "white" : Theme.textSecondary
                                }
                            }
                        }
                    }
                }

                // SESSION DURATION
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    SectionHeading { text: qsTr("SESSION DURATION") }
                    RowLayout {
                        spacing: 16
                        ColumnLayout {
                            spacing: 4
                            Caption { text: qsTr("Minimum") }
                            DurationPicker {
                                objectName: "minimumDuration"
                                duration: sheet.editor ? sheet.editor.minimumDuration : ({})
                                placeholder: qsTr("No min")
                                accessibleName: qsTr("Minimum")
                                onPicked: function(hours, minutes) { sheet.editor.setMinimumDuration(hours, minutes) }
                            }
                        }
                        ColumnLayout {
                            spacing: 4
                            Caption { text: qsTr("Maximum") }
                            DurationPicker {
                                objectName: "maximumDuration"
                                duration: sheet.editor ? sheet.editor.maximumDuration : ({})
                                placeholder: qsTr("No max")
                                accessibleName: qsTr("Maximum")
                                onPicked: function(hours, minutes) { sheet.editor.setMaximumDuration(hours, minutes) }
                            }
                        }
                    }
                    Row {
                        spacing: 8
                        QuickDurationButton { text: qsTr("30+ min"); onClicked: sheet.editor.applyQuickDuration("30+") }
                        QuickDurationButton { text: qsTr("< 5 min"); onClicked: sheet.editor.applyQuickDuration("<5") }
                        QuickDurationButton { text: qsTr("5-30 min"); onClicked: sheet.editor.applyQuickDuration("5-30") }
                        QuickDurationButton {
                            objectName: "clearDurations"
                            visible: sheet.editor !== null && sheet.editor.hasDurationBound
                            text: qsTr("Clear")
                            onClicked: sheet.editor.applyQuickDuration("clear")
                        }
                    }
                }

                Item { Layout.preferredHeight: 4 }
            }
        }

        Rule {}

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 8
            Text {
                objectName: "editorSummary"
                Layout.fillWidth: true
                visible: sheet.editor !== null && (sheet.editor.saveHint !== "" || sheet.editor.hasAnyFilter)
                text: !sheet.editor ? "" : (sheet.editor.saveHint !== "" ? sheet.editor.saveHint : sheet.editor.summary)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: ThemeFont.body.family
                font.pixelSize: 11
                color: sheet.editor && sheet.editor.saveHint !== "" ? Theme.warning : Theme.textTertiary
            }
            Item {
                Layout.fillWidth: true
                visible: sheet.editor === null || !(sheet.editor.saveHint !== "" || sheet.editor.hasAnyFilter)
            }
            SecondaryButton {
                objectName: "editorCancel"
                implicitHeight: 30
                font.pixelSize: 13
                text: qsTr("Cancel")
                onClicked: sheet.editor.cancel()
            }
            ExportProminentButton {
                objectName: "editorSave"
                text: qsTr("Save")
                enabled: sheet.editor !== null && sheet.editor.canSave
                onClicked: sheet.editor.save()
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+Return"
        enabled: sheet.opened && sheet.editor !== null && sheet.editor.appPicker === null && sheet.editor.rangeEditor === null
        onActivated: sheet.editor.save()
    }

    AppPickerSheet {
        picker: sheet.editor ? sheet.editor.appPicker : null
        provider: sheet.provider
    }

    TimeRangeEditorSheet {
        editor: sheet.editor ? sheet.editor.rangeEditor : null
    }

    component Rule: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.border
    }

    component SectionHeading: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 14
        font.weight: Font.DemiBold
        font.letterSpacing: 1
        color: Theme.textSecondary
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 11
        color: Theme.textTertiary
    }

    component LinkButton: AbstractButton {
        id: link
        property string linkSymbol: ""
        property color textColor: Theme.accent
        opacity: down ? 0.7 : 1
        Accessible.role: Accessible.Button
        Accessible.name: text
        contentItem: Row {
            spacing: 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: link.linkSymbol !== ""
                width: 11
                height: 11
                name: link.linkSymbol
                color: link.textColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: link.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 11
                font.weight: Font.Medium
                color: link.textColor
            }
        }
    }

    component IconButton: AbstractButton {
        id: iconButton
        property string iconSymbol
        property string label
        implicitWidth: 20
        implicitHeight: 20
        Accessible.role: Accessible.Button
        Accessible.name: label
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                width: 12
                height: 12
                name: iconButton.iconSymbol
                color: Theme.textTertiary
                knockoutColor: Theme.neutralSurface
            }
        }
    }

    component QuickDurationButton: AbstractButton {
        id: quick
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        opacity: down ? 0.7 : 1
        Accessible.role: Accessible.Button
        Accessible.name: text
        background: Rectangle {
            radius: 4
            color: Theme.neutralSurface
        }
        contentItem: Text {
            text: quick.text
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.textSecondary
        }
    }
}
