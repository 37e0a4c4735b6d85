import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// One of the sidebar's full-width actions: a symbol (or a spinner while
// busy) and a title on a filled, rounded block.
AbstractButton {
    id: control

    property string symbol
    property bool busy: false
    property color fillColor: Theme.surface
    property color labelColor: Theme.textPrimary
    property bool outlined: false
    // The fill's opacity while disabled; the whole button fades otherwise.
    property real disabledFillOpacity: -1

    implicitHeight: 38
    hoverEnabled: true
    opacity: down ? 0.76 : (enabled || disabledFillOpacity >= 0 ? 1 : 0.45)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: 6
        color: control.fillColor
        opacity: !control.enabled && control.disabledFillOpacity >= 0 ? control.disabledFillOpacity : 1
        border.width: control.outlined ? 1 : 0
        border.color: Theme.border

        KitFocusRing {
            targetRadius: parent.radius
            visible: control.visualFocus
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            Item {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter

                SymbolIcon {
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: !control.busy
                    name: control.symbol
                    color: control.labelColor
                }
                KitBusyIndicator {
                    anchors.fill: parent
                    running: control.busy
                    visible: control.busy
                    color: control.labelColor
                }
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.availableWidth - 22)
                text: control.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: control.labelColor
                elide: Text.ElideRight
            }
        }
    }
}
