import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// Help from the makers: the community invitation and a support e-mail
// draft with diagnostics, each shown only when this build has an address.
ColumnLayout {
    id: pane

    required property SupportModel support

    spacing: 14

    SettingsSectionHeader {
        Layout.fillWidth: true
        title: qsTr("Support")
        subtitle: qsTr("Get help, report issues, or share feedback with the kelvra community.")
    }

    Grid {
        id: grid
        Layout.fillWidth: true
        visible: pane.support.showsCommunityInvite || pane.support.showsEmailSupport
        readonly property int tiles: (pane.support.showsCommunityInvite ? 1 : 0) + (pane.support.showsEmailSupport ? 1 : 0)
        columns: Math.max(1, Math.min(tiles, Math.floor((width + columnSpacing) / (220 + columnSpacing))))
        columnSpacing: 12
        rowSpacing: 12
        readonly property real tileWidth: (width - (columns - 1) * columnSpacing) / columns

        SupportActionTile {
            objectName: "supportInviteTile"
            width: grid.tileWidth
            visible: pane.support.showsCommunityInvite
            tileSymbol: "bubble.left.and.bubble.right.fill"
            title: qsTr("Join Discord")
            subtitle: qsTr("Chat with users, ask questions, and follow updates.")
            onClicked: pane.support.openCommunityInvite()
        }
        SupportActionTile {
            objectName: "supportEmailTile"
            width: grid.tileWidth
            visible: pane.support.showsEmailSupport
            tileSymbol: "envelope.fill"
            title: qsTr("Email Support")
            subtitle: qsTr("Open a pre-filled email with app and system diagnostics.")
            onClicked: pane.support.openSupportEmail()
        }
    }

    Text {
        Layout.fillWidth: true
        visible: pane.support.noContactText !== ""
        text: pane.support.noContactText
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }

    Text {
        Layout.fillWidth: true
        visible: pane.support.footerText !== ""
        text: pane.support.footerText
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        KitButton {
            objectName: "copyDiagnosticsButton"
            text: qsTr("Copy Diagnostics")
            symbol: "doc.on.doc"
            onClicked: pane.support.copyDiagnostics()
        }
        Text {
            Layout.fillWidth: true
            visible: pane.support.resultText !== ""
            text: pane.support.resultText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
    }
}
