import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Dashboards

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.

// The header of a collapsible ranked table: numbered title, subtitle, the
// count and a chevron that turns up while open. The whole row, blank space
// included, is the button.
AbstractButton {
    id: control

    property string title
    property string subtitle
    property string countText
    property bool expanded: false

    hoverEnabled: true
    implicitWidth: 400
    implicitHeight: content.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + countText + (expanded ? ", expanded" : ", collapsed")

    background: Item {
        KitFocusRing {
            targetRadius: 6
            visible: control.visualFocus
        }
    }

    contentItem: RowLayout { // qmllint disable deferred-property-id
        id: content
        spacing: 10

        Column {
            Layout.fillWidth: true
            spacing: 3
            SectionTitle {
                width: parent.width
                text: control.title
                elide: Text.ElideRight
            }
            Text {
                objectName: "breakdownSubtitle"
                width: parent.width
                text: control.subtitle
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Text {
            objectName: "breakdownCount"
            text: control.countText
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: Theme.textTertiary
        }
        SymbolIcon {
            objectName: "chevron"
            Layout.preferredWidth: 11
            Layout.preferredHeight: 11
            name: "chevron.down"
            color: Theme.textTertiary
            rotation: control.expanded ? 180 : 0
            Behavior on rotation {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
        }
    }
}
