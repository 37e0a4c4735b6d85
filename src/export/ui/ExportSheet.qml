import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kelvra.Kit

// A sheet over the export screen: modal, centred in the window, fixed size,
// on the theme's background. Escape closes it; `shown` drives it and
// closing reports dismissed() so the owner can clear its flag.
Popup {
    id: sheet

    property bool shown: false
    property real sheetWidth: 400
    property real sheetHeight: 400

    signal dismissed()

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: Math.min(sheetWidth, parent ? parent.width - 24 : sheetWidth)
    height: Math.min(sheetHeight, parent ? parent.height - 24 : sheetHeight)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    // Driven by `shown`, not bound to `visible`: a close by Escape would
    // break a binding.
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.25)
    }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.width: 1
        border.color: Theme.border
    }
}
