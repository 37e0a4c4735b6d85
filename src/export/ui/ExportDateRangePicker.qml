pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// The export's range: two calendars, each limited by the other end, six
// quick selects, Reset (back to the window's range) and Done.
ColumnLayout {
    id: picker

    required property ExportsViewModel viewModel

    spacing: 16

    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: qsTr("Export Date Range")
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }
        AbstractButton {
            id: resetButton
            objectName: "rangeReset"
            text: qsTr("Reset")
            onClicked: picker.viewModel.resetDateRange()
            Accessible.role: Accessible.Button
            Accessible.name: text
            contentItem: Text {
                text: resetButton.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
    }

    Divider {}

    Caption { text: qsTr("START DATE") }
    KitDatePicker {
        objectName: "rangeStartPicker"
        Layout.topMargin: -10
        date: picker.viewModel.rangeStartDay
        maximumDate: picker.viewModel.rangeEndDay
        accessibleName: qsTr("Start date")
        onPicked: function(day) { picker.viewModel.setRangeStartDay(day) }
    }

    Caption { text: qsTr("END DATE") }
    KitDatePicker {
        objectName: "rangeEndPicker"
        Layout.topMargin: -10
        date: picker.viewModel.rangeEndDay
        minimumDate: picker.viewModel.rangeStartDay
        accessibleName: qsTr("End date")
        onPicked: function(day) { picker.viewModel.setRangeEndDay(day) }
    }

    Divider {}

    Caption { text: qsTr("QUICK SELECT") }
    GridLayout {
        Layout.topMargin: -8
        columns: 3
        rowSpacing: 8
        columnSpacing: 8

        Repeater {
            model: [
                { key: "today", title: qsTr("Today") },
                { key: "thisWeek", title: qsTr("This Week") },
                { key: "thisMonth", title: qsTr("This Month") },
                { key: "last7Days", title: qsTr("Last 7 Days") },
                { key: "last30Days", title: qsTr("Last 30 Days") },
                { key: "thisYear", title: qsTr("This Year") }
            ]
            delegate: AbstractButton {
                id: quickSelectButton
                required property var modelData
                objectName: "quickSelect_" + modelData.key
                text: modelData.title
                leftPadding: 10
                rightPadding: 10
                topPadding: 5
                bottomPadding: 5
                opacity: down ? 0.72 : 1
                onClicked: picker.viewModel.applyQuickSelect(modelData.key)
                Accessible.role: Accessible.Button
                Accessible.name: text
                background: Rectangle {
                    radius: 4
                    color: Theme.neutralSurface
                }
                contentItem: Text {
                    text: quickSelectButton.text
                    textFormat: Text.PlainText
                    font.family: ThemeFont.body.family
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }
        }
    }

    Divider {}

    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        AbstractButton {
            id: doneButton
            objectName: "rangeDone"
            text: qsTr("Done")
            leftPadding: 16
            rightPadding: 16
            topPadding: 6
            bottomPadding: 6
            opacity: down ? 0.76 : 1
            onClicked: picker.viewModel.showDatePicker = false
            Accessible.role: Accessible.Button
            Accessible.name: text
            background: Rectangle {
                radius: 6
                color: Theme.accent
            }
            contentItem: Text {
                text: doneButton.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.activeButtonText
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.border
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 0.5
        color: Theme.textTertiary
    }
}
