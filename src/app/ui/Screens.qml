pragma Singleton
import QtQuick

// The one table from a destination to its screen: the QML file of the
// screen's root item, which takes `context` (a ScreenContext) as a required
// property. A new screen module adds one row. Destinations without a row show
// the placeholder in the window and nothing in the onboarding.
QtObject {
    readonly property var urls: ({
        "blocking": "qrc:/Kelvra/Blocking/BlockingView.qml",
        "details": "qrc:/Kelvra/Dashboards/KelvraDetailsView.qml",
        "export": "qrc:/Kelvra/Export/ExportsView.qml",
        "input": "qrc:/Kelvra/Input/InputTrackingView.qml",
        "overview": "qrc:/Kelvra/Dashboards/KelvraOverviewView.qml",
        "paddox": "qrc:/Kelvra/Telemetry/PaddoxTelemetryView.qml",
        "projects": "qrc:/Kelvra/Categories/KelvraProjectsView.qml",
        "reports": "qrc:/Kelvra/Dashboards/KelvraReportsView.qml",
        "review": "qrc:/Kelvra/Dashboards/KelvraReviewView.qml",
        "rules": "qrc:/Kelvra/Categories/KelvraRulesView.qml",
        "settings": "qrc:/Kelvra/Settings/SettingsScaffoldView.qml",
        "webHistory": "qrc:/Kelvra/WebHistory/WebHistoryView.qml",
    })
}
