import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit
import Kelvra.App

// KelvraApp and MainWindow are the singletons main registers at start-up
// (qmlRegisterSingletonInstance), which qmllint cannot see: their uses carry
// a qmllint directive.

// The main window: onboarding until it is finished, then the split view (on
// live data, or on sample data while the demo runs).
ApplicationWindow {
    id: window
    objectName: "main"
    width: 1360
    height: 860
    // Works from a half-screen tile; floating window managers keep it there.
    minimumWidth: 800
    minimumHeight: 620
    visible: true
    title: "Kelvra"
    color: Theme.background
    // Controls the kit does not draw itself (the menus) follow the theme too.
    palette.window: Theme.surface
    palette.windowText: Theme.textPrimary
    palette.base: Theme.surface
    palette.alternateBase: Theme.neutralSurface
    palette.text: Theme.textPrimary
    palette.button: Theme.surface
    palette.buttonText: Theme.textPrimary
    palette.brightText: Theme.textPrimary
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.activeButtonText
    palette.light: Theme.neutralSurface
    palette.midlight: Theme.neutralSurface
    palette.mid: Theme.border
    palette.dark: Theme.borderStrong
    palette.placeholderText: Theme.textTertiary
    palette.toolTipBase: Theme.surface
    palette.toolTipText: Theme.textPrimary

    menuBar: AppMenuBar {}

    Loader {
        id: content
        anchors.fill: parent
        // The demo and the live split view are different instances, so
        // entering or leaving the demo starts with fresh view state.
        sourceComponent: {
            switch (KelvraApp.rootContent) { // qmllint disable unqualified
            case "onboarding": return onboardingComponent
            case "demo": return demoComponent
            default: return liveComponent
            }
        }
    }

    // Said in the window, once it is back, when no notification server said
    // it on the close; it goes once read.
    Rectangle {
        id: closeNotice
        objectName: "closeNotice"
        anchors.fill: parent
        z: 100
        visible: MainWindow.closeNotice.length > 0 // qmllint disable unqualified
        color: Theme.withAlpha(Theme.background, 0.72)
        onVisibleChanged: if (visible) readButton.forceActiveFocus()

        // The page under the notice takes no clicks or wheel turns.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }

        GlassCard {
            anchors.centerIn: parent
            width: Math.min(460, parent.width - 48)

            Column {
                width: parent.width
                spacing: 12

                Text {
                    width: parent.width
                    text: MainWindow.closeNoticeTitle // qmllint disable unqualified
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "closeNoticeText"
                    width: parent.width
                    text: MainWindow.closeNotice // qmllint disable unqualified
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    lineHeight: 1.2
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
                PrimaryButton {
                    id: readButton
                    objectName: "closeNoticeRead"
                    anchors.right: parent.right
                    text: qsTr("OK")
                    onClicked: MainWindow.noticeRead() // qmllint disable unqualified
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Keys.onEscapePressed: clicked()
                }
            }
        }
    }

    Component { id: onboardingComponent; OnboardingView {} }
    Component { id: liveComponent; RootSplitView { isDemo: false } }
    Component { id: demoComponent; RootSplitView { isDemo: true } }

    Component.onCompleted: KelvraApp.rootContentShown() // qmllint disable unqualified
}
