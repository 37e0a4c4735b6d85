import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// A switch row: the label at the leading edge, the switch at the trailing
// one. It shows `isOn` and reports a wish through toggledTo().
Item {
    id: row

    property string title
    property string subtitle
    property bool isOn: false
    property color tint: Theme.accent

    signal toggledTo(bool isOn)

    implicitHeight: layout.implicitHeight + 22

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        SettingsRowLabel {
            Layout.fillWidth: true
            Layout.rightMargin: 16
            title: row.title
            subtitle: row.subtitle
        }

        KitSwitch {
            isOn: row.isOn
            tint: row.tint
            enabled: row.enabled
            accessibleName: row.title
            onToggledTo: function(isOn) { row.toggledTo(isOn) }
        }
    }
}
