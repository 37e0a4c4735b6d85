pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// First-run tour: one page per area, then a closing step that enters the
// application or opens the demo.
Rectangle {
    id: root
    color: Theme.background
    readonly property var model: KelvraApp.onboarding // qmllint disable unqualified
    readonly property var page: model.isClosingStep ? null : model.pages[model.currentPage]

    Keys.onReturnPressed: model.advance()
    Keys.onEnterPressed: model.advance()
    focus: true

    Row {
        x: 32
        y: 26
        spacing: 8
        Image {
            width: 24
            height: 24
            source: "qrc:/Kelvra/App/icons/kelvra.svg"
            sourceSize.width: 48
            sourceSize.height: 48
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "kelvra"
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 12
            font.weight: Font.Bold
            color: Theme.textSecondary
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Progress: one capsule per step.
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 32
            Layout.bottomMargin: 12
            spacing: 10
            Repeater {
                model: root.model.stepCount
                delegate: Rectangle {
                    required property int index
                    width: index === root.model.currentPage ? 28 : 8
                    height: 8
                    radius: 4
                    color: index === root.model.currentPage ? Theme.accent : Theme.withAlpha(Theme.textPrimary, 0.12)
                    Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutBack } }
                }
            }
        }

        Item {
            id: stepArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 14

            // Every step comes in from a little to the right, fading in.
            property real shift: 0
            Connections {
                target: root.model
                function onCurrentPageChanged() { enter.restart() }
            }
            ParallelAnimation {
                id: enter
                NumberAnimation { target: stepArea; property: "shift"; from: 20; to: 0; duration: 300; easing.type: Easing.InOutQuad }
                NumberAnimation { target: stepArea; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutQuad }
            }

            OnboardingPage {
                x: stepArea.shift
                width: parent.width
                height: parent.height
                visible: root.page !== null
                page: root.page
                previewContext: KelvraApp.previewContext // qmllint disable unqualified
                onboarding: root.model
            }

            OnboardingClosingStep {
                x: (parent.width - width) / 2 + stepArea.shift
                y: Math.max(0, (parent.height - implicitHeight) / 2 - 20)
                width: Math.min(parent.width - 80, 640)
                visible: root.model.isClosingStep
                tag: root.model.closingTag
                note: root.model.closingNote
                onStartDemo: root.model.startDemo()
            }
        }

        // How windows are tracked on this desktop, on the privacy page; on
        // GNOME the extension's installation.
        ColumnLayout {
            objectName: "onboardingWindowTracking"
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 56
            Layout.rightMargin: 56
            Layout.bottomMargin: 18
            Layout.maximumWidth: 620
            spacing: 8
            visible: root.page !== null && root.page.showsWindowTracking
                     && root.model.windowTracking !== null && root.model.windowTracking.known

            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 560
                text: root.model.windowTracking
                      ? qsTr("On this desktop: %1 — %2").arg(root.model.windowTracking.source)
                                                         .arg(root.model.windowTracking.status)
                      : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.textSecondary
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 560
                text: root.model.windowTracking ? root.model.windowTracking.detail : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: Theme.textTertiary
            }
            PrimaryButton {
                Layout.alignment: Qt.AlignHCenter
                visible: root.model.windowTracking !== null && root.model.windowTracking.offersExtensionInstall
                text: qsTr("Install GNOME Shell extension")
                enabled: root.model.windowTracking !== null && !root.model.windowTracking.isInstalling
                onClicked: root.model.windowTracking.installExtension()
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 560
                visible: text.length > 0
                text: root.model.windowTracking ? root.model.windowTracking.installMessage : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 40
            Layout.rightMargin: 40
            Layout.bottomMargin: 32
            spacing: 16

            AbstractButton {
                id: back
                objectName: "onboardingBack"
                visible: root.model.canGoBack
                onClicked: root.model.goBack()
                leftPadding: 20
                rightPadding: 20
                topPadding: 10
                bottomPadding: 10
                background: Rectangle { radius: height / 2; color: Theme.withAlpha(Theme.textPrimary, 0.06) }
                contentItem: Row {
                    spacing: 6
                    SymbolIcon { anchors.verticalCenter: parent.verticalCenter; width: 11; height: 11; name: "chevron.left"; color: Theme.textSecondary }
                    Text {
                        text: qsTr("Back")
                        textFormat: Text.PlainText
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.textSecondary
                    }
                }
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: forward
                objectName: "onboardingContinue"
                onClicked: root.model.advance()
                leftPadding: 28
                rightPadding: 28
                topPadding: 12
                bottomPadding: 12
                background: Rectangle { radius: height / 2; color: Theme.accent }
                contentItem: Row {
                    spacing: 8
                    Text {
                        text: root.model.continueTitle
                        textFormat: Text.PlainText
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                    SymbolIcon { anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12; name: root.model.continueIcon; color: "white" }
                }
            }
        }
    }
}
