import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit

// One previewed file: name, format, size and Copy over its text, which is
// read-only, selectable and plain, in a box that scrolls both ways.
Rectangle {
    id: card

    // {id, filename, formatName, sizeLabel, content, isTruncated, truncationNote}
    property var file: ({})
    property string fileSymbol: "doc.text"
    property bool copied: false

    signal copy()

    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SymbolIcon {
                Layout.preferredWidth: 13
                Layout.preferredHeight: 13
                name: card.fileSymbol
                color: Theme.textSecondary
            }
            Text {
                objectName: "previewFileName"
                Layout.fillWidth: true
                Layout.maximumWidth: Math.ceil(implicitWidth) + 1
                text: card.file.filename || ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 12
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            Text {
                text: card.file.formatName || ""
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: Theme.textTertiary
            }
            Item { Layout.fillWidth: true }
            Text {
                text: card.file.sizeLabel || ""
                textFormat: Text.PlainText
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: Theme.textTertiary
            }
            Button {
                id: copyButton
                objectName: "previewCopy"
                text: card.copied ? qsTr("Copied") : qsTr("Copy")
                leftPadding: 10
                rightPadding: 10
                topPadding: 5
                bottomPadding: 5
                opacity: down ? 0.76 : 1
                onClicked: card.copy()
                Accessible.role: Accessible.Button
                Accessible.name: text
                background: Rectangle {
                    radius: 6
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border
                }
                contentItem: Row {
                    spacing: 5
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11
                        height: 11
                        name: card.copied ? "checkmark" : "doc.on.doc"
                        color: card.copied ? Theme.positive : Theme.textPrimary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: copyButton.text
                        textFormat: Text.PlainText
                        font.family: ThemeFont.body.family
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: card.copied ? Theme.positive : Theme.textPrimary
                    }
                }
            }
        }

        Text {
            objectName: "truncationNote"
            Layout.fillWidth: true
            visible: card.file.isTruncated === true
            text: card.file.truncationNote || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: ThemeFont.body.family
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.warning
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(260, Math.min(420, content.contentHeight + 24))
            radius: 6
            color: Theme.withAlpha(Theme.surfaceAlt, 0.7)
            border.width: 1
            border.color: Theme.withAlpha(Theme.border, 0.8)

            Flickable {
                id: scroller
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                contentWidth: Math.max(width, content.contentWidth + 24)
                contentHeight: content.contentHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                ScrollBar.horizontal: ScrollBar {}

                TextEdit {
                    id: content
                    objectName: "previewContent"
                    x: 12
                    y: 12
                    text: card.file.content || ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.NoWrap
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 11
                    color: Theme.textPrimary
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.activeButtonText
                }
            }
        }
    }
}
