pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// The popover of an app row's pencil: the category to assign, the mapped
// categories as chips, Remove and Save. What is typed lives in the view
// model (a reload keeps it); a click outside or Escape closes it.
Popup {
    id: popover

    // A KelvraProjectsViewModel.
    property var viewModel: null
    property AppIconProvider provider: null
    property string appName

    x: parent ? parent.width - width : 0
    y: parent ? parent.height + 6 : 0
    width: 260
    margins: 8
    padding: 14
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: field.forceActiveFocus()
    onClosed: {
        if (viewModel && viewModel.editingApp === appName)
            viewModel.endEditing()
    }

    background: Rectangle {
        radius: 10
        color: Theme.surface
        border.width: 1
        border.color: Theme.border

        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: parent.radius
            color: Theme.cardShadow
        }
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 10

        Text {
            text: "Assign Category"
            textFormat: Text.PlainText
            font.family: ThemeFont.body.family
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }
        AppNameText {
            Layout.fillWidth: true
            provider: popover.provider
            rawName: popover.appName
            font: ThemeFont.body
            color: Theme.textSecondary
        }
        KitTextField {
            id: field
            objectName: "categoryField"
            Layout.fillWidth: true
            placeholderText: "Category name"
            font.pixelSize: 12
            text: popover.viewModel ? popover.viewModel.editCategory : ""
            errorText: popover.viewModel ? popover.viewModel.editError : ""
            onTextEdited: popover.viewModel.editCategory = text
        }
        ListView {
            objectName: "suggestionChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 22
            visible: count > 0
            orientation: ListView.Horizontal
            spacing: 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: popover.viewModel ? popover.viewModel.suggestions : []
            delegate: KitButton {
                required property string modelData
                height: 22
                leftPadding: 8
                rightPadding: 8
                text: modelData
                font.family: ThemeFont.body.family
                font.pixelSize: 10
                font.weight: Font.Medium
                onClicked: popover.viewModel.editCategory = modelData
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            AbstractButton {
                id: removeButton
                objectName: "removeButton"
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                onClicked: popover.viewModel.removeMapping()
                Accessible.role: Accessible.Button
                Accessible.name: "Remove"
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                contentItem: Text {
                    text: "Remove"
                    textFormat: Text.PlainText
                    font: ThemeFont.control
                    color: Theme.danger
                    opacity: removeButton.down ? 0.7 : 1
                }
                background: KitFocusRing {
                    targetRadius: 4
                    visible: removeButton.visualFocus
                }
            }
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: "saveButton"
                text: "Save"
                prominent: true
                enabled: popover.viewModel !== null && popover.viewModel.canSave
                onClicked: popover.viewModel.saveMapping()
            }
        }
    }
}
