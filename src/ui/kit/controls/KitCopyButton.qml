import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// Copies `textToCopy` through `copier`, any object with a
// copyToClipboard(text) method (a screen's context is one), then reads
// "Copied" for 1.5 s before its label comes back. Without a copier it is
// disabled: it never claims a copy it did not make.
AbstractButton {
    id: control

    property string textToCopy: ""
    property var copier: null
    property string accessibleName: text
    readonly property bool copied: resetTimer.running

    text: "Copy"
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 26
    leftPadding: 9
    rightPadding: 10
    enabled: copier !== null && copier !== undefined
    opacity: down ? 0.76 : (enabled ? 1 : 0.45)
    font: ThemeFont.control
    focusPolicy: Qt.StrongFocus
    onClicked: {
        copier.copyToClipboard(textToCopy)
        resetTimer.restart()
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.Button
    Accessible.name: copied ? "Copied" : accessibleName

    Timer {
        id: resetTimer
        interval: 1500
    }

    // As wide as the wider of its two labels, so "Copied" moves nothing.
    TextMetrics {
        id: copiedMetrics
        font: control.font
        text: "Copied"
    }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: 16 + Math.max(label.implicitWidth, copiedMetrics.advanceWidth)
        implicitHeight: label.implicitHeight

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                name: control.copied ? "checkmark" : "doc.on.doc"
                color: label.color
            }

            Text {
                id: label
                objectName: "copyLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: control.copied ? "Copied" : control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.copied ? Theme.positive : Theme.textPrimary
            }
        }
    }

    background: Rectangle {
        radius: 6
        color: control.hovered ? Theme.surfaceAlt : Theme.surface
        border.width: 1
        border.color: Theme.border

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
