import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A one-line search field: a magnifying glass, the text, and a clear button
// while there is text. Escape clears the text too. Clearing is an edit:
// textEdited() follows it as it follows typing, then cleared() tells it
// apart from deleting the text by hand.
TextField {
    id: control

    property bool clearable: true
    property string accessibleName: placeholderText

    signal cleared()

    function clear() {
        if (text === "")
            return
        text = ""
        textEdited()
        cleared()
    }

    implicitWidth: 220
    implicitHeight: 32
    leftPadding: 30
    rightPadding: clearButton.visible ? 30 : 10
    font: ThemeFont.control
    color: Theme.textPrimary
    placeholderTextColor: Theme.textTertiary
    selectionColor: Theme.accent
    selectedTextColor: Theme.activeButtonText
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    opacity: enabled ? 1 : 0.45

    Keys.onEscapePressed: function(event) {
        // Unhandled when empty, so an enclosing popup still closes.
        event.accepted = clearable && text !== ""
        if (event.accepted)
            clear()
    }

    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName

    SymbolIcon {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        name: "magnifyingglass"
        color: Theme.textTertiary
    }

    AbstractButton {
        id: clearButton
        objectName: "clearButton"
        x: control.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        visible: control.clearable && control.text !== "" && !control.readOnly
        focusPolicy: Qt.NoFocus
        onClicked: {
            control.clear()
            control.forceActiveFocus()
        }

        Accessible.role: Accessible.Button
        Accessible.name: "Clear"

        contentItem: SymbolIcon {
            name: "xmark.circle.fill"
            color: clearButton.hovered ? Theme.textSecondary : Theme.textTertiary
            knockoutColor: Theme.surface
        }
    }

    background: Rectangle {
        radius: 6
        color: Theme.surface
        border.width: 1
        border.color: Theme.border

        // A text field shows its ring whenever it has the keyboard, however
        // it got it: that is where typing goes.
        KitFocusRing {
            targetRadius: parent.radius
            visible: control.activeFocus
        }
    }
}
