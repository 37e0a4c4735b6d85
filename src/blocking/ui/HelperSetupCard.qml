import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Blocking

// Whether whole-site website blocks can reach the hosts file, why the helper
// asks for an upgrade, and the one-time installation (or upgrade) of the
// root helper that writes it.
GlassCard {
    id: card

    property BlockingHelperPane pane
    property bool showsDetails: false

    padding: 16

    RowLayout {
        width: card.availableWidth
        spacing: 12

        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 20
            Layout.alignment: Qt.AlignTop

            SymbolIcon {
                objectName: "helperSymbol"
                anchors.centerIn: parent
                width: 18
                height: 18
                name: card.pane.symbol
                color: card.pane.tone === "danger" ? Theme.danger
                     : card.pane.tone === "warning" ? Theme.warning
                     : Theme.positive
                knockoutColor: Theme.surface
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Text {
                text: "Website blocking helper"
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                objectName: "helperStatus"
                Layout.fillWidth: true
                text: card.pane.statusText
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 14
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            // Why the helper asks for an upgrade (another account's helper,
            // one of an earlier version), as the helper's status says.
            Text {
                objectName: "helperProblem"
                Layout.fillWidth: true
                visible: text !== ""
                text: card.pane.problemText
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 14
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            // What a website block does to the whole computer.
            Text {
                objectName: "helperMachineNote"
                Layout.fillWidth: true
                visible: text !== ""
                text: card.pane.machineNote
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.topMargin: 4
                visible: card.pane.actionTitle !== ""
                spacing: 10

                KitButton {
                    objectName: "installButton"
                    prominent: true
                    text: card.pane.actionTitle
                    enabled: !card.pane.isInstalling
                    onClicked: card.pane.installHelper()
                }
                KitBusyIndicator {
                    visible: card.pane.isInstalling
                    running: visible
                    width: 16
                    height: 16
                }
            }
            Text {
                objectName: "helperSetupStatus"
                Layout.fillWidth: true
                visible: text !== ""
                text: card.pane.setupStatus
                textFormat: Text.PlainText
                font: ThemeFont.caption
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
            // What the failed command printed: only on request, as it stands.
            KitButton {
                objectName: "setupDetailsButton"
                visible: card.pane.setupDetails !== ""
                text: card.showsDetails ? "Hide details" : "Details"
                onClicked: card.showsDetails = !card.showsDetails
            }
            TextEdit {
                objectName: "setupDetails"
                Layout.fillWidth: true
                visible: card.showsDetails && card.pane.setupDetails !== ""
                text: card.pane.setupDetails
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 12
                color: Theme.textSecondary
                selectionColor: Theme.accent
                wrapMode: TextEdit.Wrap
            }
        }
    }
}
