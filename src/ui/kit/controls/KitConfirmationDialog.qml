import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kelvra.Kit

// A modal question in the middle of the window: a title, a message and two
// buttons. accepted() follows the confirm button; rejected() follows Cancel,
// Escape or a press outside. The destructive variant fills its confirm
// button with `danger` and puts the keyboard on Cancel, so Enter alone
// destroys nothing. Title and message are shown as plain text.
Dialog {
    id: dialog

    property string message: ""
    property string confirmText: "OK"
    // Empty: no cancel button (KitAlert).
    property string cancelText: "Cancel"
    property bool destructive: false

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    // An overlay not laid out yet has no width: keep the full width then.
    width: parent && parent.width > 0 ? Math.min(420, parent.width - 48) : 420
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    topPadding: 8
    bottomPadding: 0

    onOpened: {
        const button = destructive && cancelText !== "" ? cancelButton : confirmButton
        button.forceActiveFocus()
    }

    T.Overlay.modal: Rectangle {
        color: Theme.withAlpha(Theme.cardShadow, 0.3)
    }

    background: Rectangle {
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.border
    }

    header: Text {
        objectName: "dialogTitle"
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        text: dialog.title
        textFormat: Text.PlainText
        font: ThemeFont.sectionTitle
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }

    contentItem: Text {
        objectName: "dialogMessage"
        text: dialog.message
        textFormat: Text.PlainText
        font: ThemeFont.body
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        visible: text !== ""
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 40

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            SecondaryButton {
                id: cancelButton
                objectName: "cancelButton"
                width: Math.max(88, implicitWidth)
                implicitHeight: 32
                text: dialog.cancelText
                visible: dialog.cancelText !== ""
                onClicked: dialog.reject()
            }
            PrimaryButton {
                id: confirmButton
                objectName: "confirmButton"
                width: Math.max(88, implicitWidth)
                implicitHeight: 32
                text: dialog.confirmText
                fillColor: dialog.destructive ? Theme.danger : Theme.textPrimary
                labelColor: dialog.destructive ? Theme.activeButtonText : Theme.background
                onClicked: dialog.accept()
            }
        }
    }
}
