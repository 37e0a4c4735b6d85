pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// Which browsers the web-history features read, and the archive opt-in.
ColumnLayout {
    id: pane

    required property SettingsScaffoldModel scaffold

    signal deleteRequested()

    spacing: 12

    NumberedPaneTitle {
        number: 6
        title: "WEB BROWSERS"
    }

    Text {
        Layout.fillWidth: true
        text: qsTr("Choose which browsers to include in Web History tracking. Only installed browsers can be enabled.")
        textFormat: Text.PlainText
        font.pixelSize: 14
        lineHeight: 1.2
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }

    Grid {
        id: grid
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((width + columnSpacing) / (210 + columnSpacing)))
        columnSpacing: 10
        rowSpacing: 10
        readonly property real cardWidth: (width - (columns - 1) * columnSpacing) / columns

        Repeater {
            model: pane.scaffold.browsers.rows
            delegate: BrowserCard {
                objectName: "browser." + source
                width: grid.cardWidth
                onToggledTo: function(isOn) { pane.scaffold.browsers.setBrowserEnabled(source, isOn) }
            }
        }
    }

    Row {
        Layout.topMargin: 4
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: "info.circle"
            color: Theme.textTertiary
        }
        Text {
            objectName: "browserCountsLine"
            anchors.verticalCenter: parent.verticalCenter
            text: pane.scaffold.browsers.countsLine
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textTertiary
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: 1
        color: Theme.withAlpha(Theme.border, 0.35)
    }

    BrowserBridgeSection {
        Layout.fillWidth: true
        Layout.maximumWidth: 500
        scaffold: pane.scaffold
    }

    WebHistoryPersistenceSection {
        Layout.fillWidth: true
        Layout.maximumWidth: 500
        scaffold: pane.scaffold
        onDeleteRequested: pane.deleteRequested()
    }
}
