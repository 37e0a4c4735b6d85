import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// A destination whose screen is not built yet.
Item {
    id: screen
    required property ScreenContext context
    // The destination on show.
    readonly property string destination: KelvraApp.resolvedDestination // qmllint disable unqualified

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 8

        ScreenTitle {
            text: KelvraApp.destinationTitle(screen.destination) // qmllint disable unqualified
        }
        Text {
            text: screen.context.filter.dateRangeDescription
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        GlassCard {
            id: card
            Layout.fillWidth: true
            Layout.topMargin: 16
            Text {
                width: card.availableWidth
                height: 72
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("This screen is not available in this version of kelvra yet.")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.textTertiary
            }
        }
    }
}
