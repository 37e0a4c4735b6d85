pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Blocking
import Kelvra.Screen

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// "01 / Add A Block": the type picker with what blocks of that type do not
// reach here beside it, the value and name fields with the check of what is
// typed under them, installed-app suggestions for the App type, and "Add &
// block". Nothing in the form changes its height as the type is picked or
// text is typed: the note beside the picker has room for the longest of
// the types' notes, the line under the fields room for two lines, so the
// fields and the button never move under the pointer.
ColumnLayout {
    id: form

    property BlockingAddFormPane pane
    property ScreenContext context
    // The suggestion the arrow keys point at; -1: none.
    property int highlighted: -1

    readonly property bool showsSuggestions: pane.targetType === "app" && valueField.activeFocus
                                             && pane.appSuggestions.length > 0

    spacing: 14

    // The danger-coloured edge the kit's field draws round a refused value.
    component FieldErrorEdge: Rectangle {
        required property Item field

        x: field.x
        y: field.y
        width: field.width
        height: field.height
        radius: 6
        color: "transparent"
        border.width: 1
        border.color: Theme.danger
    }

    function pick(index) {
        const suggestion = pane.appSuggestions[index]
        if (suggestion !== undefined)
            pane.pickSuggestion(suggestion.id)
        highlighted = -1
    }

    SectionTitle {
        text: Kit.numberedSectionTitle(1, "Add A Block")
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 16

        KitSegmentedPicker {
            id: typePicker
            objectName: "typePicker"
            Layout.preferredWidth: 260
            Layout.alignment: Qt.AlignTop
            accessibleName: "Block type"
            options: ["domain", "app"]
            value: form.pane.targetType
            titleFor: function(option) { return option === "domain" ? "Website" : "App" }
            symbolFor: function(option) { return option === "domain" ? "globe" : "app.badge" }
            onPicked: function(value) { form.pane.setTargetType(value) }
        }

        // What blocks of the chosen type do not reach here, in the room the
        // longest note of any type takes at this width (at least the
        // picker's height). Both are top-aligned: centred, the picker kept
        // the place it had before its segments existed.
        Item {
            id: typeNoteArea
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            implicitHeight: Math.max(typePicker.implicitHeight, websiteNoteRoom.implicitHeight,
                                     appNoteRoom.implicitHeight)

            Text {
                id: websiteNoteRoom
                width: parent.width
                visible: false
                text: form.pane.typeNotes[0]
                textFormat: Text.PlainText
                font: ThemeFont.caption
                wrapMode: Text.Wrap
            }
            Text {
                id: appNoteRoom
                width: parent.width
                visible: false
                text: form.pane.typeNotes[1]
                textFormat: Text.PlainText
                font: ThemeFont.caption
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "typeNote"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: text !== ""
                text: form.pane.typeNote
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            id: valueColumn
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            Layout.minimumWidth: 160
            Layout.alignment: Qt.AlignTop
            spacing: 5

            Text {
                id: valueCaption
                Layout.fillWidth: true
                text: form.pane.valueCaption
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
                elide: Text.ElideRight
            }
            KitTextField {
                id: valueField
                objectName: "valueField"
                Layout.fillWidth: true
                placeholderText: form.pane.valueCaption
                accessibleName: form.pane.valueCaption
                text: form.pane.targetValue
                onTextEdited: {
                    form.highlighted = -1
                    form.pane.editTargetValue(text)
                }
                onAccepted: {
                    if (form.showsSuggestions && form.highlighted >= 0)
                        form.pick(form.highlighted)
                    else
                        form.pane.addBlock()
                }
                // Without suggestions the arrows go on to the list below.
                Keys.onDownPressed: event => {
                    event.accepted = form.showsSuggestions
                    if (form.showsSuggestions)
                        form.highlighted = Math.min(form.highlighted + 1, form.pane.appSuggestions.length - 1)
                }
                Keys.onUpPressed: event => {
                    event.accepted = form.showsSuggestions
                    if (form.showsSuggestions)
                        form.highlighted = Math.max(form.highlighted - 1, -1)
                }

                // A refused value edges the field in the danger colour, as
                // the kit's field does; its words are the line under the
                // fields, not the field's own line, which would move them.
                FieldErrorEdge {
                    field: valueField.field
                    visible: form.pane.valueError !== ""
                }

                Popup {
                    objectName: "suggestions"
                    y: valueField.field.height + 4
                    width: valueField.width
                    visible: form.showsSuggestions
                    padding: 4
                    closePolicy: Popup.NoAutoClose

                    background: Rectangle {
                        radius: 8
                        color: Theme.surface
                        border.width: 1
                        border.color: Theme.border
                    }

                    contentItem: Column { // qmllint disable deferred-property-id
                        spacing: 0

                        Repeater {
                            model: form.pane.appSuggestions

                            Rectangle {
                                id: suggestion
                                required property blockAppSuggestion modelData
                                required property int index

                                width: parent.width
                                height: 32
                                radius: 5
                                color: form.highlighted === index || hover.hovered ? Theme.neutralSurface : "transparent"

                                HoverHandler {
                                    id: hover
                                }
                                TapHandler {
                                    onTapped: form.pick(suggestion.index)
                                }

                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 8
                                    anchors.rightMargin: 8
                                    spacing: 8

                                    AppIconView {
                                        provider: form.context ? form.context.iconProvider : null
                                        bundleID: suggestion.modelData.id
                                        size: 20
                                    }
                                    Text {
                                        Layout.preferredWidth: Math.min(implicitWidth, suggestion.width * 0.6)
                                        text: suggestion.modelData.name
                                        textFormat: Text.PlainText
                                        font: ThemeFont.control
                                        color: Theme.textPrimary
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: suggestion.modelData.detail
                                        textFormat: Text.PlainText
                                        font: ThemeFont.caption
                                        color: Theme.textTertiary
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.minimumWidth: 120
            Layout.alignment: Qt.AlignTop
            spacing: 5

            Text {
                Layout.fillWidth: true
                text: "Name (optional)"
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
                elide: Text.ElideRight
            }
            KitTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: "Display name"
                accessibleName: "Name (optional)"
                text: form.pane.displayName
                onTextEdited: form.pane.editDisplayName(text)
                onAccepted: form.pane.addBlock()

                FieldErrorEdge {
                    field: nameField.field
                    visible: form.pane.nameError !== ""
                }
            }
        }

        KitButton {
            objectName: "addButton"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: valueCaption.height + valueColumn.spacing
            implicitHeight: 32
            prominent: true
            text: "Add & block"
            symbol: "plus"
            enabled: form.pane.canAdd
            onClicked: form.pane.addBlock()
        }
    }

    // The check of what is typed: the refusals of both fields, else what the
    // value blocks. Two lines are kept for it whether or not it says
    // anything; what the value blocks ends in an ellipsis after them (it
    // repeats what is typed), a refusal is never cut.
    Text {
        objectName: "fieldHint"
        Layout.fillWidth: true
        Layout.topMargin: 5 - form.spacing
        Layout.minimumHeight: twoLines.implicitHeight
        text: form.pane.fieldHint
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: form.pane.fieldHintIsError ? Theme.danger : Theme.textTertiary
        wrapMode: Text.Wrap
        maximumLineCount: form.pane.fieldHintIsError ? 2147483647 : 2  // a refusal: Text's default, no bound
        elide: Text.ElideRight
        Accessible.name: text

        Text {
            id: twoLines
            visible: false
            text: "X\nX"
            textFormat: Text.PlainText
            font: ThemeFont.caption
        }
    }

    Text {
        Layout.fillWidth: true
        Layout.topMargin: -6  // the line above keeps room of its own
        text: "Blocks take effect immediately. Turn the switch off when you want the website or app to be viewable again."
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
}
