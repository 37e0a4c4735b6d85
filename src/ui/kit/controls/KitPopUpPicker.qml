pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A pop-up menu of options, each a title tagged with its value
// ({value: "short", title: "Short Name"}). It shows the option whose value
// equals `value` (none when no option has it) and reports a choice through
// picked(). Space opens the list, Up and Down pick the neighbouring option
// while it is closed, Escape closes it.
ComboBox {
    id: control

    property var options: []
    property var value
    property string accessibleName: ""

    signal picked(var value)

    function indexForValue() {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return i
        }
        return -1
    }

    model: options
    textRole: "title"
    valueRole: "value"
    currentIndex: indexForValue()
    implicitWidth: 150
    implicitHeight: 28
    leftPadding: 10
    rightPadding: 28
    font: ThemeFont.control
    opacity: enabled ? 1 : 0.45

    // The list has moved the current index: show the owner's value again and
    // pass the choice on.
    onActivated: function(index) {
        currentIndex = Qt.binding(indexForValue)
        if (index >= 0 && index < options.length && options[index].value !== value)
            picked(options[index].value)
    }

    Accessible.role: Accessible.ComboBox
    Accessible.name: accessibleName
    Accessible.description: displayText

    contentItem: Text {
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font
        color: Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: SymbolIcon {
        x: control.width - width - 10
        y: (control.height - height) / 2
        width: 10
        height: 10
        name: "chevron.down"
        color: Theme.textSecondary
    }

    background: Rectangle {
        radius: 6
        color: control.down ? Theme.surfaceAlt : Theme.surface
        border.width: 1
        border.color: control.popup.visible ? Theme.accent : Theme.border

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }

    delegate: ItemDelegate {
        id: row

        required property var modelData
        required property int index

        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 28
        leftPadding: 8
        rightPadding: 8
        highlighted: control.highlightedIndex === index
        hoverEnabled: true

        Accessible.role: Accessible.ListItem
        Accessible.name: modelData.title

        contentItem: Row {
            spacing: 6

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: "checkmark"
                color: row.highlighted ? Theme.activeButtonText : Theme.accent
                opacity: row.index === control.currentIndex ? 1 : 0
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: row.availableWidth - 16
                text: row.modelData.title
                textFormat: Text.PlainText
                font: control.font
                color: row.highlighted ? Theme.activeButtonText : Theme.textPrimary
                elide: Text.ElideRight
            }
        }

        background: Rectangle {
            radius: 4
            color: row.highlighted ? Theme.accent : "transparent"
        }
    }

    popup: Popup {
        y: control.height + 4
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        padding: 4

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }

        background: Rectangle {
            radius: 8
            color: Theme.surface
            border.width: 1
            border.color: Theme.border
        }
    }
}
