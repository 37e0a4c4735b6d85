import QtQuick
import Kelvra.Kit

// The bottom of a table card drawn in pieces, with an optional note
// centred under the last row.
Item {
    id: bottom

    property string note
    readonly property real padding: 24

    implicitHeight: (note !== "" ? 12 + noteText.implicitHeight : 0) + padding + 2

    CardEnd {
        anchors.fill: parent
        isTop: false
    }

    Text {
        id: noteText
        objectName: "tableNote"
        visible: bottom.note !== ""
        x: bottom.padding
        y: 12
        width: bottom.width - 2 * bottom.padding
        horizontalAlignment: Text.AlignHCenter
        text: bottom.note
        textFormat: Text.PlainText
        font: ThemeFont.caption
        color: Theme.textTertiary
    }
}
