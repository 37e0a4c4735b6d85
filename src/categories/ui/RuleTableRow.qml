import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// One app of the rules table: its box, icon and name, its category (or the
// inline editor while it is edited), its time, the pencil and, for a mapped
// app, the trash.
Item {
    id: row

    // A KelvraRulesViewModel.
    property var viewModel: null
    property AppIconProvider provider: null
    property string appName
    property string category
    // The list gives the panel's colour; alone, the category's own.
    readonly property color categoryColor: Theme.palette.appColor(category)
    property bool isMapped: false
    property string durationText
    property bool isSelected: false
    property bool isEditing: false
    // The line of cells; the editor's error, when there is one, goes under it.
    property real bandHeight: 30

    component IconButton: AbstractButton {
        id: button
        property string symbol
        property color tint: Theme.textTertiary
        property bool bold: false
        implicitWidth: 18
        implicitHeight: 18
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                width: button.bold ? 11 : 10
                height: width
                name: button.symbol
                color: button.tint
                opacity: button.down ? 0.7 : 1
            }
        }
        background: Rectangle {
            radius: 4
            color: button.hovered ? Theme.surfaceAlt : "transparent"
            KitFocusRing {
                targetRadius: parent.radius
                visible: button.visualFocus
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 0.5
        color: row.isSelected ? Theme.accentMuted : "transparent"
    }

    RowLayout {
        x: 4
        width: row.width - 8
        height: row.bandHeight
        spacing: 0

        Item {
            Layout.preferredWidth: 24
            Layout.fillHeight: true
            SelectBox {
                objectName: "rowCheckBox"
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: "Select"
                isChecked: row.isSelected
                onClicked: row.viewModel.toggleSelection(row.appName)
            }
        }
        Row {
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            spacing: 6
            clip: true
            AppIconView {
                anchors.verticalCenter: parent.verticalCenter
                provider: row.provider
                bundleID: row.appName
                size: 16
            }
            AppNameText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - 22 - 8)
                provider: row.provider
                rawName: row.appName
                font: ThemeFont.detail
                color: Theme.textPrimary
            }
        }
        Item {
            Layout.preferredWidth: 150
            Layout.fillHeight: true

            Row {
                visible: !row.isEditing && row.isMapped
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: row.categoryColor
                }
                Text {
                    objectName: "categoryText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 10 - 4
                    text: row.category
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: ThemeFont.detail
                    color: Theme.textPrimary
                }
            }
            Text {
                visible: !row.isEditing && !row.isMapped
                anchors.verticalCenter: parent.verticalCenter
                text: "--"
                textFormat: Text.PlainText
                font: ThemeFont.detail
                color: Theme.textTertiary
            }
            Loader {
                active: row.isEditing
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                sourceComponent: RowLayout {
                    spacing: 4
                    KitTextField {
                        id: field
                        objectName: "editField"
                        Layout.preferredWidth: 100
                        field.implicitHeight: 26
                        placeholderText: "Category"
                        font.pixelSize: 11
                        text: row.viewModel.editCategory // qmllint disable unqualified
                        onTextEdited: row.viewModel.editCategory = text // qmllint disable unqualified
                        onAccepted: row.viewModel.commitEditing() // qmllint disable unqualified
                        Component.onCompleted: forceActiveFocus()
                        Keys.onEscapePressed: row.viewModel.cancelEditing() // qmllint disable unqualified
                    }
                    IconButton {
                        objectName: "commitButton"
                        symbol: "checkmark"
                        bold: true
                        tint: Theme.positive
                        enabled: row.viewModel.canCommit // qmllint disable unqualified
                        opacity: enabled ? 1 : 0.4
                        Accessible.name: "Save"
                        onClicked: row.viewModel.commitEditing() // qmllint disable unqualified
                    }
                    IconButton {
                        objectName: "cancelButton"
                        symbol: "xmark"
                        bold: true
                        tint: Theme.danger
                        Accessible.name: "Cancel"
                        onClicked: row.viewModel.cancelEditing() // qmllint disable unqualified
                    }
                }
            }
        }
        Text {
            Layout.preferredWidth: 80
            horizontalAlignment: Text.AlignRight
            text: row.durationText
            textFormat: Text.PlainText
            font: ThemeFont.detail
            color: Theme.textSecondary
        }
        Item {
            Layout.preferredWidth: 60
            Layout.fillHeight: true
            Row {
                anchors.centerIn: parent
                spacing: 4
                IconButton {
                    objectName: "editButton"
                    symbol: "pencil"
                    Accessible.name: "Edit category"
                    onClicked: row.viewModel.beginEditing(row.appName)
                }
                IconButton {
                    objectName: "trashButton"
                    visible: row.isMapped
                    symbol: "trash"
                    tint: Theme.withAlpha(Theme.danger, 0.6)
                    Accessible.name: "Remove category"
                    onClicked: row.viewModel.removeMapping(row.appName)
                }
            }
        }
    }

    Text {
        objectName: "editError"
        visible: row.isEditing && text !== ""
        x: 4 + 24
        y: row.bandHeight - 2
        width: row.width - x - 4
        text: row.viewModel ? row.viewModel.editError : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: ThemeFont.caption
        color: Theme.danger
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: Theme.border
    }
}
