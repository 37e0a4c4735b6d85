import QtQuick
import Kelvra.Kit

// A modal notice with one button ("OK"): a failure or a fact the user must
// see before going on. accepted() follows the button, rejected() Escape.
KitConfirmationDialog {
    id: alert

    property alias buttonText: alert.confirmText

    cancelText: ""
}
