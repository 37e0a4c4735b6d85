import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// The archive's delete button (it only asks; the screen confirms) and the
// outcome of the last deletion.
RowLayout {
    id: row

    property string title: qsTr("Delete Persisted Web History")
    property bool isDeleting: false
    property string statusText

    signal deleteRequested()

    spacing: 10

    KitButton {
        objectName: "deleteWebHistoryButton"
        text: row.isDeleting ? qsTr("Deleting…") : row.title
        symbol: "trash"
        destructive: true
        enabled: !row.isDeleting
        onClicked: row.deleteRequested()
    }

    Text {
        objectName: "webHistoryArchiveStatus"
        Layout.fillWidth: true
        visible: row.statusText !== ""
        text: row.statusText
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
}
