import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.App

// One page of the tour: tag, title, subtitle, and a screenshot or features.
Item {
    id: root
    property var page: null

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        spacing: 0

        Item { Layout.fillHeight: true; visible: root.page !== null && root.page.usesLargeSymbolLayout }

        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 14
            text: root.page ? root.page.tag : ""
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 12
            font.weight: Font.Black
            font.letterSpacing: 2
            color: Theme.textTertiary
        }
        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            Layout.bottomMargin: 20
            visible: root.page !== null && root.page.usesLargeSymbolLayout
            name: root.page ? root.page.icon : ""
            color: Theme.accent
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            text: root.page ? root.page.title : ""
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: root.page && root.page.usesLargeSymbolLayout ? 32 : 28
            font.weight: Font.Black
            color: Theme.textPrimary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 560
            Layout.bottomMargin: 16
            text: root.page ? root.page.subtitle : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 1.25
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 15
            color: Theme.textSecondary
        }

        // Stand-in for a screenshot: the screen's symbol on a card.
        GlassCard {
            id: shot
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(root.width - 80, 760)
            visible: root.page !== null && root.page.screenshot !== ""
            Item {
                width: shot.availableWidth
                height: Math.max(120, Math.min(root.height * 0.42, 360) - 2 * shot.padding)
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 72
                    height: 72
                    name: root.page ? root.page.icon : ""
                    color: Theme.withAlpha(Theme.accent, 0.8)
                }
            }
        }

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: root.page && root.page.alignsHeaderWithScreenshotSlides ? 34 : 2
            Layout.preferredWidth: Math.min(root.width - 80, 560)
            implicitHeight: features.implicitHeight + 36
            visible: root.page !== null && root.page.features.length > 0
            radius: 16
            color: Theme.withAlpha(Theme.surface, 0.62)
            border.color: Theme.withAlpha(Theme.border, 0.65)

            Column {
                id: features
                x: 20
                y: 18
                width: parent.width - 40
                spacing: 12
                Repeater {
                    model: root.page ? root.page.features : []
                    delegate: Row {
                        required property var modelData
                        width: features.width
                        spacing: 12
                        Rectangle {
                            width: 32
                            height: 32
                            radius: 16
                            color: Theme.withAlpha(Theme.accent, 0.14)
                            SymbolIcon { anchors.centerIn: parent; width: 14; height: 14; name: modelData.icon; color: Theme.accent }
                        }
                        Text {
                            width: parent.width - 44
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 14
                            color: Theme.textPrimary
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }
    }
}
