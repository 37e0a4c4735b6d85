import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// One pane in the settings sidebar; the selected pane's row is filled.
AbstractButton {
    id: row

    property string pane
    property string title
    property string symbolName
    property bool selected: false

    objectName: "settingsPane." + pane
    implicitHeight: 38
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: title

    background: Rectangle {
        radius: 6
        color: row.selected ? Theme.neutralSurface
                            : (row.hovered ? Theme.withAlpha(Theme.neutralSurface, 0.5) : "transparent")
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        KitFocusRing {
            targetRadius: parent.radius
            visible: row.visualFocus
        }
    }

    contentItem: Item {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter

                SymbolIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    name: row.symbolName
                    color: row.selected ? Theme.textPrimary : Theme.textSecondary
                }
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: row.availableWidth - 28
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: row.selected ? Theme.textPrimary : Theme.textSecondary
                elide: Text.ElideRight
            }
        }
    }
}
