import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// One browser: its install state and, when its history is there, its
// tracking switch. The properties are the roles of BrowserTrackingRowsModel.
Rectangle {
    id: card

    required property string source
    required property string name
    required property string symbol
    required property bool isInstalled
    required property bool isEnabled
    required property string status
    // Installed, but no history to read yet: nothing to switch, nothing missing.
    required property bool hasNoProfile

    signal toggledTo(bool isOn)

    readonly property bool tracking: isInstalled && isEnabled

    implicitHeight: Math.max(layout.implicitHeight, 24) + 20
    radius: 8
    color: Theme.withAlpha(Theme.surface, isInstalled ? 0.5 : 0.2)
    border.width: 1
    border.color: tracking ? Theme.withAlpha(Theme.accent, 0.3) : Theme.withAlpha(Theme.border, 0.3)

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Item {
            implicitWidth: 24
            implicitHeight: 24
            SymbolIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                name: card.symbol
                color: card.tracking ? Theme.accent
                                     : (card.isInstalled || card.hasNoProfile
                                            ? Theme.textSecondary : Theme.withAlpha(Theme.textTertiary, 0.5))
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: parent.width
                text: card.name
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: card.isInstalled || card.hasNoProfile ? Theme.textPrimary : Theme.textTertiary
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: card.status
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: !card.isInstalled ? Theme.textTertiary : (card.isEnabled ? Theme.positive : Theme.warning)
                elide: Text.ElideRight
            }
        }

        KitSwitch {
            visible: card.isInstalled
            isOn: card.isEnabled
            tint: Theme.positive
            accessibleName: card.name
            onToggledTo: function(isOn) { card.toggledTo(isOn) }
        }

        Rectangle {
            visible: !card.isInstalled && !card.hasNoProfile
            implicitWidth: badge.implicitWidth + 16
            implicitHeight: badge.implicitHeight + 8
            radius: 4
            color: Theme.withAlpha(Theme.surfaceAlt, 0.5)
            Text {
                id: badge
                anchors.centerIn: parent
                text: qsTr("N/A")
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
    }
}
