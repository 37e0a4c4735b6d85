pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Export

// One HTTP delivery destination: endpoint, method, body, authentication,
// retries and timeout, non-secret headers. The secret goes to the keyring
// only: the field echoes as a password, is never filled from the keyring and
// is emptied once stored.
ColumnLayout {
    id: form

    required property ExportsViewModel viewModel
    readonly property ExportDestinationPane destination: viewModel.destination
    readonly property bool hasAuth: destination.apiAuthMode !== "none"

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        SymbolIcon {
            Layout.alignment: Qt.AlignBottom
            Layout.bottomMargin: 8
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            name: "network"
            color: Theme.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: qsTr("API Endpoint")
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            KitTextField {
                objectName: "endpointField"
                Layout.fillWidth: true
                text: form.destination.apiEndpoint
                placeholderText: "https://example.com/kelvra/exports"
                accessibleName: qsTr("API Endpoint")
                font.family: ThemeFont.monospaceFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                onTextEdited: form.destination.apiEndpoint = text
            }
        }
        ColumnLayout {
            spacing: 4
            SmallCaption { text: qsTr("Method") }
            KitPopUpPicker {
                objectName: "methodPicker"
                Layout.preferredWidth: 90
                options: form.destination.methodOptions
                value: form.destination.apiMethod
                accessibleName: qsTr("Method")
                onPicked: function(value) { form.destination.apiMethod = value }
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            spacing: 4
            SmallCaption { text: qsTr("Body") }
            KitPopUpPicker {
                objectName: "bodyPicker"
                implicitWidth: 150
                options: form.destination.bodyModeOptions
                value: form.destination.apiBodyMode
                accessibleName: qsTr("Body")
                onPicked: function(value) { form.destination.apiBodyMode = value }
            }
        }
        ColumnLayout {
            spacing: 4
            SmallCaption { text: qsTr("Auth") }
            KitPopUpPicker {
                objectName: "authPicker"
                implicitWidth: 150
                options: form.destination.authModeOptions
                value: form.destination.apiAuthMode
                accessibleName: qsTr("Auth")
                onPicked: function(value) { form.destination.apiAuthMode = value }
            }
        }
        ColumnLayout {
            spacing: 4
            visible: form.destination.apiAuthMode === "apiKeyHeader"
            SmallCaption { text: qsTr("API Key Header") }
            KitTextField {
                objectName: "apiKeyHeaderField"
                implicitWidth: 170
                text: form.destination.apiKeyHeaderName
                placeholderText: "X-API-Key"
                accessibleName: qsTr("API key header")
                onTextEdited: form.destination.apiKeyHeaderName = text
            }
        }
        // Under a caption's height, so they line up with the fields.
        Column {
            topPadding: 17
            KitStepper {
                objectName: "retriesStepper"
                value: form.destination.apiRetryCount
                from: 0
                to: 5
                stepSize: 1
                textFromValue: function(value) { return qsTr("Retries: %1").arg(value) }
                accessibleName: qsTr("Retries")
                onStepped: function(value) { form.destination.apiRetryCount = value }
            }
        }
        Column {
            topPadding: 17
            KitStepper {
                objectName: "timeoutStepper"
                value: form.destination.apiTimeoutSeconds
                from: 5
                to: 120
                stepSize: 5
                textFromValue: function(value) { return qsTr("Timeout: %1s").arg(Math.floor(value)) }
                accessibleName: qsTr("Timeout")
                onStepped: function(value) { form.destination.apiTimeoutSeconds = value }
            }
        }
    }

    RowLayout {
        objectName: "secretRow"
        Layout.fillWidth: true
        visible: form.hasAuth
        spacing: 10
        KitTextField {
            id: secretField
            objectName: "secretField"
            Layout.fillWidth: true
            text: form.destination.apiSecretInput
            placeholderText: form.destination.secretPlaceholder
            accessibleName: qsTr("Secret")
            echoMode: TextInput.Password
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            field.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhHiddenText
            onTextEdited: form.destination.apiSecretInput = text
        }
        SecondaryButton {
            objectName: "saveSecret"
            implicitHeight: 30
            font.pixelSize: 13
            text: qsTr("Save Secret")
            enabled: form.destination.canSaveSecret
            onClicked: form.destination.saveAPISecret()
        }
        AbstractButton {
            id: clearSecretButton
            objectName: "clearSecret"
            visible: form.destination.apiHasSavedSecret
            enabled: !form.destination.isSecretBusy
            text: qsTr("Clear")
            opacity: down ? 0.7 : (enabled ? 1 : 0.45)
            onClicked: form.destination.clearAPISecret()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear secret")
            contentItem: Text {
                text: clearSecretButton.text
                textFormat: Text.PlainText
                font.family: ThemeFont.body.family
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.danger
                opacity: 0.85
            }
        }
    }

    RowLayout {
        objectName: "secretStatus"
        Layout.fillWidth: true
        visible: form.hasAuth
        spacing: 6
        SymbolIcon {
            Layout.preferredWidth: 11
            Layout.preferredHeight: 11
            name: form.destination.apiHasSavedSecret ? "lock.fill" : "lock.open"
            color: form.destination.apiHasSavedSecret ? Theme.textTertiary : Theme.warning
        }
        Text {
            objectName: "secretStatusText"
            Layout.fillWidth: true
            text: form.destination.apiHasSavedSecret
                  ? qsTr("Secret saved in the keyring. It is not stored in export settings.")
                  : qsTr("No secret saved yet. Exports will fail until a secret is saved or pasted before export.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: ThemeFont.body.family
            font.pixelSize: 10
            font.weight: Font.Medium
            color: form.destination.apiHasSavedSecret ? Theme.textTertiary : Theme.warning
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: headersColumn.implicitHeight + 24
        radius: 10
        color: Theme.withAlpha(Theme.surfaceAlt, 0.45)

        ColumnLayout {
            id: headersColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 7

            RowLayout {
                Layout.fillWidth: true
                SmallCaption {
                    Layout.fillWidth: true
                    text: qsTr("Custom Headers")
                }
                AbstractButton {
                    objectName: "addHeader"
                    opacity: down ? 0.7 : 1
                    onClicked: form.destination.addCustomHeader()
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Add Header")
                    contentItem: Row {
                        spacing: 4
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10
                            height: 10
                            name: "plus"
                            color: Theme.accent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Add Header")
                            textFormat: Text.PlainText
                            font.family: ThemeFont.body.family
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: Theme.accent
                        }
                    }
                }
            }

            Text {
                Layout.fillWidth: true
                visible: form.destination.customHeaders.count === 0
                text: qsTr("Optional non-secret headers. Use the Auth controls for tokens so secrets stay in the keyring.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: ThemeFont.body.family
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.textTertiary
            }

            Repeater {
                model: form.destination.customHeaders
                delegate: RowLayout {
                    id: header
                    required property string key
                    required property string title
                    required property string subtitle
                    required property bool selected
                    Layout.fillWidth: true
                    spacing: 8
                    KitCheckBox {
                        isChecked: header.selected
                        accessibleName: qsTr("Send this header")
                        onToggledTo: function(isChecked) { form.destination.setCustomHeaderEnabled(header.key, isChecked) }
                    }
                    KitTextField {
                        Layout.fillWidth: true
                        text: header.title
                        placeholderText: "Header-Name"
                        accessibleName: qsTr("Header name")
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        onTextEdited: form.destination.setCustomHeaderName(header.key, text)
                    }
                    KitTextField {
                        Layout.fillWidth: true
                        text: header.subtitle
                        placeholderText: "Value"
                        accessibleName: qsTr("Header value")
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        onTextEdited: form.destination.setCustomHeaderValue(header.key, text)
                    }
                    AbstractButton {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        onClicked: form.destination.removeCustomHeader(header.key)
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Remove header")
                        contentItem: Item {
                            SymbolIcon {
                                anchors.centerIn: parent
                                width: 12
                                height: 12
                                name: "trash"
                                color: Theme.textTertiary
                            }
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        SecondaryButton {
            objectName: "saveDestination"
            implicitHeight: 30
            font.pixelSize: 13
            text: qsTr("Save API Destination")
            enabled: !form.destination.isSecretBusy
            onClicked: form.destination.saveAPIDestination()
        }
        SecondaryButton {
            id: testButton
            objectName: "testConnection"
            implicitHeight: 30
            font.pixelSize: 13
            text: form.destination.isTestingAPI ? qsTr("Testing…") : qsTr("Test Connection")
            enabled: !form.destination.isTestingAPI && !form.destination.isSecretBusy
            onClicked: form.destination.testConnection()
            contentItem: Row {
                spacing: 6
                Item {
                    width: 12
                    height: 12
                    anchors.verticalCenter: parent.verticalCenter
                    SymbolIcon {
                        anchors.fill: parent
                        visible: !form.destination.isTestingAPI
                        name: "bolt.horizontal.circle"
                        color: Theme.textPrimary
                    }
                    KitBusyIndicator {
                        anchors.fill: parent
                        visible: form.destination.isTestingAPI
                        running: visible
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: testButton.text
                    textFormat: Text.PlainText
                    font: testButton.font
                    color: Theme.textPrimary
                }
            }
        }
        Text {
            objectName: "apiStatus"
            Layout.fillWidth: true
            visible: form.destination.apiStatusMessage !== ""
            text: form.destination.apiStatusMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            color: form.destination.apiStatusIsError ? Theme.danger : Theme.positive
        }
        Item {
            Layout.fillWidth: true
            visible: form.destination.apiStatusMessage === ""
        }
    }
}
