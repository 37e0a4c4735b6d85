import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// A list from C++ reaches JavaScript as an array; Qt 6.4's qmllint does not know
// the array methods (map, slice) on it.

// Hours and minutes of a session-length bound. It shows the bound as given
// ({hours, minutes, listed, text}); a bound the lists cannot show (20m 30s)
// reads as its value and stays until the user picks another. Picks are
// reported, never written back on their own.
RowLayout {
    id: picker

    property var duration: ({ hours: 0, minutes: 0, listed: true, text: "" })
    property string placeholder: qsTr("No min")
    property string accessibleName: ""

    signal picked(int hours, int minutes)

    readonly property bool listed: duration.listed !== false
    readonly property var hourOptions: {
        const options = []
        if (!listed)
            options.push({ value: -1, title: duration.text })
        options.push({ value: 0, title: placeholder })
        for (let hour = 1; hour <= 23; ++hour)
            options.push({ value: hour, title: hour + "h" })
        return options
    }
    readonly property var minuteOptions: [0, 5, 10, 15, 30, 45].map(function(minute) { // qmllint disable type
        return { value: minute, title: minute + "m" }
    })

    spacing: 4

    KitPopUpPicker {
        objectName: "hours"
        implicitWidth: 86
        options: picker.hourOptions
        value: picker.listed ? picker.duration.hours : -1
        accessibleName: picker.accessibleName + " " + qsTr("hours")
        onPicked: function(value) { picker.picked(Math.max(0, value), picker.listed ? picker.duration.minutes : 0) }
    }
    KitPopUpPicker {
        objectName: "minutes"
        implicitWidth: 66
        options: picker.minuteOptions
        value: picker.listed ? picker.duration.minutes : undefined
        accessibleName: picker.accessibleName + " " + qsTr("minutes")
        onPicked: function(value) { picker.picked(picker.listed ? picker.duration.hours : 0, value) }
    }
}
