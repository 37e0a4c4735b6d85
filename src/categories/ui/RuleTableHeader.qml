import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// The rules table's column titles over its strong rule, with the box that
// selects every row shown (or empties the selection).
Column {
    id: header

    property bool allSelected: false
    signal selectAllClicked()

    component Title: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.caption.family
        font.pixelSize: 12
        font.weight: Font.Medium
        font.letterSpacing: 0.5
        color: Theme.textTertiary
        elide: Text.ElideRight
    }

    RowLayout {
        x: 4
        width: header.width - 8
        height: 24
        spacing: 0
        Item {
            Layout.preferredWidth: 24
            Layout.fillHeight: true
            SelectBox {
                objectName: "selectAll"
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: "Select all"
                isChecked: header.allSelected
                onClicked: header.selectAllClicked()
            }
        }
        Title { Layout.fillWidth: true; text: "APP" }
        Title { Layout.preferredWidth: 150; text: "CATEGORY" }
        Title { Layout.preferredWidth: 80; horizontalAlignment: Text.AlignRight; text: "TIME" }
        Item { Layout.preferredWidth: 60 }
    }
    Item { width: 1; height: 8 }
    Rectangle {
        width: header.width
        height: 1
        color: Theme.borderStrong
    }
}
