import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// A one-line text field with a line under it: the error in the danger colour
// when `errorText` is set, else `noteText` when set, else nothing. The field
// keeps what is typed (`text`); owners follow textEdited() and assign `text`
// to replace it.
FocusScope {
    id: control

    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias echoMode: field.echoMode
    property alias maximumLength: field.maximumLength
    property alias readOnly: field.readOnly
    property alias font: field.font
    // The input itself, for what the properties above do not cover.
    readonly property alias field: field
    property string errorText: ""
    property string noteText: ""
    property string accessibleName: placeholderText

    readonly property bool hasError: errorText !== ""

    signal textEdited()
    signal accepted()
    signal editingFinished()

    implicitWidth: 240
    implicitHeight: field.implicitHeight + (line.visible ? line.anchors.topMargin + line.implicitHeight : 0)
    opacity: enabled ? 1 : 0.45

    TextField {
        id: field
        objectName: "field"

        width: parent.width
        implicitHeight: 32
        leftPadding: 10
        rightPadding: 10
        focus: true
        font: ThemeFont.control
        color: Theme.textPrimary
        placeholderTextColor: Theme.textTertiary
        selectionColor: Theme.accent
        selectedTextColor: Theme.activeButtonText
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        onTextEdited: control.textEdited()
        onAccepted: control.accepted()
        onEditingFinished: control.editingFinished()

        Accessible.role: Accessible.EditableText
        Accessible.name: control.accessibleName
        Accessible.description: control.hasError ? control.errorText : control.noteText

        background: Rectangle {
            radius: 6
            color: Theme.surface
            border.width: 1
            border.color: control.hasError ? Theme.danger : Theme.border

            KitFocusRing {
                targetRadius: parent.radius
                visible: field.activeFocus
            }
        }
    }

    Text {
        id: line
        objectName: control.hasError ? "errorLine" : "noteLine"

        anchors.top: field.bottom
        anchors.topMargin: 5
        width: parent.width
        text: control.hasError ? control.errorText : control.noteText
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: control.hasError ? Theme.danger : Theme.textTertiary
        wrapMode: Text.Wrap
        visible: text !== ""
    }
}
