import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// A category's header in the projects list: chevron, colour, folder, name,
// app count, share bar, time and share. The whole row opens and closes it.
AbstractButton {
    id: row

    property string category
    property string countText
    property string durationText
    property string shareText
    property real share: 0
    property bool isExpanded: false
    property bool endsSection: false

    // The list gives the chart's colour; alone, the category's own.
    readonly property color categoryColor: Theme.palette.appColor(category)

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: category + " " + countText + ", " + durationText
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        color: row.hovered ? Theme.withAlpha(Theme.surfaceAlt, 0.6) : "transparent"
        radius: 4
        KitFocusRing {
            targetRadius: parent.radius
            visible: row.visualFocus
        }
    }

    contentItem: Item {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 8

            Item {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                SymbolIcon {
                    objectName: "chevron"
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    name: row.isExpanded ? "chevron.down" : "chevron.right"
                    color: Theme.textTertiary
                }
            }
            Rectangle {
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
                radius: 5
                color: row.categoryColor
            }
            SymbolIcon {
                Layout.preferredWidth: 13
                Layout.preferredHeight: 13
                name: "folder.fill"
                color: row.categoryColor
            }
            Text {
                // Its full width while there is room; it gives way first.
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: 20
                text: row.category
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: ThemeFont.body.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                text: row.countText
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "shareBar"
                Layout.preferredWidth: 100
                Layout.preferredHeight: 6
                radius: 3
                color: Theme.withAlpha(Theme.surfaceAlt, 0.5)
                Rectangle {
                    objectName: "shareFill"
                    width: parent.width * Math.max(0, Math.min(1, row.share))
                    height: parent.height
                    radius: 3
                    color: Theme.withAlpha(row.categoryColor, 0.6)
                }
            }
            Text {
                Layout.preferredWidth: 70
                horizontalAlignment: Text.AlignRight
                text: row.durationText
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                objectName: "shareText"
                Layout.preferredWidth: 40
                horizontalAlignment: Text.AlignRight
                text: row.shareText
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: Theme.border
        visible: row.endsSection
    }
}
