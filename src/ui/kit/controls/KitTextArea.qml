import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A multi-line text field that scrolls when its text outgrows it. Tab and
// Shift+Tab move the focus on, as in every other field; they insert nothing.
ScrollView {
    id: control

    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias readOnly: area.readOnly
    // The input itself, for what the properties above do not cover.
    readonly property alias area: area
    property string accessibleName: placeholderText

    signal textEdited()

    implicitWidth: 320
    implicitHeight: 96
    padding: 1
    opacity: enabled ? 1 : 0.45
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    TextArea {
        id: area
        objectName: "area"

        focus: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        leftPadding: 9
        rightPadding: 9
        topPadding: 7
        bottomPadding: 7
        font: ThemeFont.control
        color: Theme.textPrimary
        placeholderTextColor: Theme.textTertiary
        selectionColor: Theme.accent
        selectedTextColor: Theme.activeButtonText
        selectByMouse: true
        background: null
        // TextArea has no textEdited(); a change while it has the keyboard is
        // the user's.
        onTextChanged: if (activeFocus) control.textEdited()

        Keys.onTabPressed: function(event) {
            const next = nextItemInFocusChain(true)
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
        }
        Keys.onBacktabPressed: function(event) {
            const previous = nextItemInFocusChain(false)
            if (previous)
                previous.forceActiveFocus(Qt.BacktabFocusReason)
        }

        Accessible.role: Accessible.EditableText
        Accessible.name: control.accessibleName
        Accessible.multiLine: true
    }

    background: Rectangle {
        radius: 6
        color: Theme.surface
        border.width: 1
        border.color: Theme.border

        KitFocusRing {
            targetRadius: parent.radius
            visible: area.activeFocus
        }
    }
}
