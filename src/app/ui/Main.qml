import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// The main window: onboarding until it is finished, then the split view (on
// live data, or on sample data while the demo runs).
ApplicationWindow {
    id: window
    objectName: "main"
    width: 1360
    height: 860
    minimumWidth: 960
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

    Component { id: onboardingComponent; OnboardingView {} }
    Component { id: liveComponent; RootSplitView { isDemo: false } }
    Component { id: demoComponent; RootSplitView { isDemo: true } }

    Component.onCompleted: KelvraApp.rootContentShown() // qmllint disable unqualified
}
