import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// How the front window is seen on this session, in plain words, and on
// GNOME the button that installs Kelvra's shell extension. `tracking` is the
// scaffold's WindowTrackingStatus; hidden where it knows nothing (the demo).
ColumnLayout {
    id: card

    required property var tracking

    spacing: 8
    visible: card.tracking !== null && card.tracking.known

    Component.onCompleted: if (card.tracking) card.tracking.refresh()

    SettingsSectionHeader {
        Layout.fillWidth: true
        title: qsTr("Window Tracking")
        subtitle: qsTr("How Kelvra sees which app is in front on this desktop.")
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SymbolIcon {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            name: "bolt.fill"
            color: Theme.textSecondary
        }
        Text {
            objectName: "windowTrackingSource"
            Layout.fillWidth: true
            text: card.tracking ? card.tracking.source : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.textPrimary
            elide: Text.ElideRight
        }
        Rectangle {
            width: 7
            height: 7
            radius: 3.5
            color: card.tracking && card.tracking.healthy ? Theme.positive : Theme.warning
        }
        Text {
            objectName: "windowTrackingStatus"
            text: card.tracking ? card.tracking.status : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.textSecondary
        }
    }

    Text {
        objectName: "windowTrackingDetail"
        Layout.fillWidth: true
        text: card.tracking ? card.tracking.detail : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: Theme.textTertiary
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        visible: card.tracking !== null && card.tracking.offersExtensionInstall
        PrimaryButton {
            objectName: "installShellExtension"
            text: qsTr("Install GNOME Shell extension")
            enabled: card.tracking !== null && !card.tracking.isInstalling
            onClicked: card.tracking.installExtension()
        }
        Item { Layout.fillWidth: true }
    }

    Text {
        Layout.fillWidth: true
        visible: text.length > 0
        text: card.tracking ? card.tracking.installMessage : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: Theme.textSecondary
    }
}
