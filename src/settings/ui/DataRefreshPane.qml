pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// How often kelvra refreshes its background data: five cadences, one
// selected (an unknown stored text shows as 5 min and stays stored).
ColumnLayout {
    id: pane

    required property InterfacePreferences preferences

    spacing: 12

    NumberedPaneTitle {
        number: 7
        title: "DATA REFRESH"
    }

    Text {
        Layout.fillWidth: true
        text: qsTr("Choose how often kelvra refreshes background data from local sources.")
        textFormat: Text.PlainText
        font.pixelSize: 14
        lineHeight: 1.2
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }

    Grid {
        id: grid
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((width + columnSpacing) / (190 + columnSpacing)))
        columnSpacing: 8
        rowSpacing: 8
        readonly property real cardWidth: (width - (columns - 1) * columnSpacing) / columns

        Repeater {
            model: pane.preferences.refreshCadences
            delegate: RefreshCadenceCard {
                required property var modelData
                objectName: "cadence." + modelData.value
                width: grid.cardWidth
                cadenceSymbol: modelData.symbol
                title: modelData.title
                description: modelData.description
                selected: pane.preferences.selectedRefreshInterval === modelData.value
                onClicked: pane.preferences.selectRefreshInterval(modelData.value)
            }
        }
    }

    Column {
        Layout.fillWidth: true
        Layout.topMargin: 2
        spacing: 4

        Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                name: "arrow.triangle.2.circlepath"
                color: Theme.textSecondary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Current: every %1").arg(pane.preferences.refreshCadenceTitle)
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.textSecondary
            }
        }
        Text {
            width: parent.width
            text: qsTr("Applies to the automatic screen-time snapshot and persisted web-history sync. App-switch sessions are still recorded immediately; view refresh buttons continue to fetch on demand.")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
    }
}
