import QtQuick
import Kelvra.Kit

// The cached icon of one app, or the placeholder symbol. It looks nothing up:
// screens prefetch the apps they show, and icons that arrive later replace
// the placeholder.
Item {
    id: root

    property AppIconProvider provider: null
    property string bundleID
    property real size: 16

    readonly property bool hasIcon: provider !== null && provider.revision >= 0 && provider.hasIcon(bundleID)

    implicitWidth: size
    implicitHeight: size

    AppIconImage {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        visible: root.hasIcon
        provider: root.provider
        app: root.bundleID
    }

    SymbolIcon {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        visible: !root.hasIcon
        name: "app.fill"
        color: Theme.textTertiary
    }
}
