pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Shapes
import Kelvra.Kit

// The invitation to the community chat, in the content's bottom-trailing
// corner: a tile, the texts, "Join Discord" and a close button, on the
// surface tinted with the chat service's colour.
Item {
    id: card
    objectName: "communityInviteCard"

    signal join()
    signal dismiss()

    readonly property color brand: Qt.rgba(88 / 255, 101 / 255, 242 / 255, 1)
    readonly property real cornerRadius: 16

    implicitWidth: 430
    implicitHeight: row.implicitHeight + 32

    // A rounded rectangle as an SVG path, for the diagonal gradients.
    function roundedRect(x, y, w, h, r) {
        return "M " + (x + r) + " " + y + " H " + (x + w - r) + " A " + r + " " + r + " 0 0 1 " + (x + w) + " " + (y + r)
             + " V " + (y + h - r) + " A " + r + " " + r + " 0 0 1 " + (x + w - r) + " " + (y + h)
             + " H " + (x + r) + " A " + r + " " + r + " 0 0 1 " + x + " " + (y + h - r)
             + " V " + (y + r) + " A " + r + " " + r + " 0 0 1 " + (x + r) + " " + y + " Z"
    }

    // Soft shadows: the brand's below, a dark one closer.
    Repeater {
        model: [{ dy: 16, spread: 10, color: Theme.withAlpha(card.brand, 0.05) },
                { dy: 12, spread: 5, color: Theme.withAlpha(card.brand, 0.07) },
                { dy: 10, spread: 2, color: Qt.rgba(0, 0, 0, 0.06) },
                { dy: 6, spread: 0, color: Qt.rgba(0, 0, 0, 0.06) }]
        delegate: Rectangle {
            required property var modelData
            x: -modelData.spread
            y: modelData.dy - modelData.spread
            width: card.width + 2 * modelData.spread
            height: card.height + 2 * modelData.spread
            radius: card.cornerRadius + modelData.spread
            color: modelData.color
        }
    }

    Shape {
        anchors.fill: parent
        // Smooth corners without a renderer of curves.
        layer.enabled: true
        layer.samples: 4
        // The outline: the brand fading into the strong border.
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: card.width; y2: card.height
                GradientStop { position: 0; color: Theme.withAlpha(card.brand, 0.55) }
                GradientStop { position: 1; color: Theme.withAlpha(Theme.borderStrong, 0.6) }
            }
            PathSvg { path: card.roundedRect(0, 0, card.width, card.height, card.cornerRadius) }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: Theme.surface
            PathSvg { path: card.roundedRect(1, 1, card.width - 2, card.height - 2, card.cornerRadius - 1) }
        }
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: card.width; y2: card.height
                GradientStop { position: 0; color: Theme.withAlpha(card.brand, 0.16) }
                GradientStop { position: 0.5; color: Theme.withAlpha(card.brand, 0.04) }
                GradientStop { position: 1; color: "transparent" }
            }
            PathSvg { path: card.roundedRect(1, 1, card.width - 2, card.height - 2, card.cornerRadius - 1) }
        }
    }

    RowLayout {
        id: row
        x: 16
        y: 16
        width: card.width - 32
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 54
            Layout.preferredHeight: 54
            radius: 14
            color: Theme.withAlpha(card.brand, 0.14)
            border.color: Theme.withAlpha(card.brand, 0.24)
            SymbolIcon {
                anchors.fill: parent
                anchors.margins: 13
                name: "bubble.left.and.bubble.right.fill"
                color: card.brand
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 7

            Text {
                text: qsTr("COMMUNITY")
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.Bold
                font.letterSpacing: 0.9
                color: card.brand
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Join the kelvra Discord")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Ask questions, share feedback, and follow product updates with other kelvra users.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.textSecondary
            }
            AbstractButton {
                id: joinButton
                objectName: "communityInviteJoin"
                Layout.topMargin: 3
                leftPadding: 13
                rightPadding: 13
                topPadding: 7
                bottomPadding: 7
                hoverEnabled: true
                onClicked: card.join()
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Join Discord")
                background: Rectangle {
                    radius: height / 2
                    color: joinButton.hovered ? Qt.darker(card.brand, 1.08) : card.brand
                    KitFocusRing { targetRadius: parent.radius; visible: joinButton.visualFocus }
                }
                contentItem: Row {
                    spacing: 7
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Join Discord")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: "white"
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        name: "arrow.up.right"
                        color: "white"
                    }
                }
            }
        }

        AbstractButton {
            id: closeButton
            objectName: "communityInviteClose"
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 2
            implicitWidth: 26
            implicitHeight: 26
            hoverEnabled: true
            onClicked: card.dismiss()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Dismiss Discord invite")
            background: Rectangle {
                radius: width / 2
                color: Theme.withAlpha(Theme.neutralSurface, closeButton.hovered ? 1 : 0.7)
                KitFocusRing { targetRadius: parent.radius; visible: closeButton.visualFocus }
            }
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    name: "xmark"
                    color: Theme.textTertiary
                }
            }
        }
    }
}
