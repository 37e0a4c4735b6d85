pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.App

// One page of the tour: its tag, title and subtitle, then what the page
// shows: its area's screen on sample data, filling the room left, or its
// list of features (and, on its page, the helper setup). A page with neither
// centres a large symbol above the texts.
Item {
    id: root
    property var page: null
    // Where the previews find their (demo) services.
    property var previewContext: null
    // The tour's model, for the helper setup.
    property var onboarding: null

    readonly property bool largeSymbol: page !== null && page.usesLargeSymbolLayout
    readonly property bool hasScreenshot: page !== null && page.screenshot !== ""
    readonly property bool hasFeatures: page !== null && page.features.length > 0

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        spacing: 0

        Item { Layout.fillHeight: true; visible: root.largeSymbol }

        Text {
            objectName: "onboardingTag"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 14
            text: root.page ? root.page.tag : ""
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 12
            font.weight: Font.Black
            font.letterSpacing: 2
            color: Theme.textTertiary
        }
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: root.page && root.page.usesAppIcon ? 78 : 48
            Layout.preferredHeight: Layout.preferredWidth
            Layout.bottomMargin: 20
            visible: root.largeSymbol
            Image {
                anchors.fill: parent
                visible: root.page !== null && root.page.usesAppIcon
                source: "qrc:/Kelvra/App/icons/kelvra.svg"
                sourceSize.width: 156
                sourceSize.height: 156
            }
            SymbolIcon {
                anchors.fill: parent
                visible: root.page !== null && !root.page.usesAppIcon
                name: root.page ? root.page.icon : ""
                color: Theme.accent
            }
        }
        Text {
            objectName: "onboardingTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            Layout.bottomMargin: 8
            text: root.page ? root.page.title : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: root.largeSymbol ? 32 : 28
            font.weight: Font.Black
            color: Theme.textPrimary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(implicitWidth, root.largeSymbol ? 500 : 560, parent.width)
            Layout.bottomMargin: root.largeSymbol ? 24 : 16
            text: root.page ? root.page.subtitle : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 1.3
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: root.largeSymbol ? 15 : 16
            color: Theme.textSecondary
        }

        // The page's screen, as large as the room allows (at most 980 × 560).
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 980
            Layout.maximumHeight: 560
            Layout.minimumHeight: 160
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            visible: root.hasScreenshot
            ScreenPreviewCard {
                anchors.fill: parent
                destination: root.page && root.hasScreenshot ? root.page.previewDestination : ""
                context: root.previewContext
            }
        }

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: root.page && root.page.alignsHeaderWithScreenshotSlides ? 34 : 2
            Layout.preferredWidth: Math.min(root.width - 80, 560)
            implicitHeight: features.implicitHeight + 36
            visible: root.hasFeatures
            radius: 16
            color: Theme.withAlpha(Theme.surface, 0.62)
            border.color: Theme.withAlpha(Theme.border, 0.65)

            Column {
                id: features
                x: 20
                y: 18
                width: parent.width - 40
                spacing: 12
                Repeater {
                    model: root.page ? root.page.features : []
                    delegate: Row {
                        id: step
                        required property var modelData
                        width: features.width
                        spacing: 12
                        Rectangle {
                            width: 32
                            height: 32
                            radius: 16
                            color: Theme.withAlpha(Theme.accent, 0.14)
                            SymbolIcon { anchors.centerIn: parent; width: 14; height: 14; name: step.modelData.icon; color: Theme.accent }
                        }
                        Text {
                            width: parent.width - 44
                            anchors.verticalCenter: parent.verticalCenter
                            text: step.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            lineHeight: 1.2
                            font.family: ThemeFont.monospaceFamily
                            font.pixelSize: 14
                            color: Theme.textPrimary
                        }
                    }
                }
            }
        }

        // The helper setup, on its page: the button, and the hint or the
        // outcome of the last attempt.
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            Layout.preferredWidth: Math.min(root.width - 80, 560)
            spacing: 10
            visible: root.page !== null && root.page.showsDomainHelperSetup && root.onboarding !== null

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 10
                KitButton {
                    objectName: "installDomainHelper"
                    implicitHeight: 34
                    leftPadding: 16
                    rightPadding: 16
                    prominent: true
                    symbol: "shield.lefthalf.filled.badge.checkmark"
                    text: qsTr("Set up website blocking helper")
                    enabled: root.onboarding !== null && !root.onboarding.isInstallingDomainHelper
                    onClicked: root.onboarding.installDomainHelper()
                }
                KitBusyIndicator {
                    visible: root.onboarding !== null && root.onboarding.isInstallingDomainHelper
                    running: visible
                }
            }
            Text {
                Layout.fillWidth: true
                text: root.onboarding ? root.onboarding.domainHelperStatus : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: Theme.textTertiary
            }
        }

        Item { Layout.fillHeight: true; visible: !root.hasScreenshot }
    }
}
