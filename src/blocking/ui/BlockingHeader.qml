import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Blocking

// The screen's title, its Refresh button and the error lines: the last
// load's or change's error, then a failed reconcile's until one succeeds.
ColumnLayout {
    id: header

    property BlockingScreenModel screenModel

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            ScreenTitle {
                objectName: "screenTitle"
                text: "Blocking"
            }
            Text {
                Layout.fillWidth: true
                text: "Simple on/off blocks for distracting websites and apps."
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 14
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }

        KitButton {
            objectName: "refreshButton"
            implicitHeight: 32
            text: "Refresh"
            symbol: "arrow.clockwise"
            onClicked: header.screenModel.refresh()
        }
    }

    Text {
        objectName: "errorLine"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: header.screenModel.errorMessage !== ""
        text: header.screenModel.errorMessage
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 14
        color: Theme.danger
        wrapMode: Text.Wrap
    }

    Text {
        objectName: "syncErrorLine"
        Layout.fillWidth: true
        Layout.topMargin: header.screenModel.errorMessage !== "" ? 2 : 8
        visible: header.screenModel.syncErrorMessage !== ""
        text: header.screenModel.syncErrorMessage
        textFormat: Text.PlainText
        font.family: ThemeFont.body.family
        font.pixelSize: 14
        color: Theme.danger
        wrapMode: Text.Wrap
    }
}
