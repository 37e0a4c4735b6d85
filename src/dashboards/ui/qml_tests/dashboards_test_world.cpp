#include "dashboards/ui/qml_tests/dashboards_test_world.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>

#include "base/navigation_destination.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_DashboardsPlugin)

namespace kelvra::testing {
namespace {

DashboardCompositeData composite() {
  DashboardCompositeData data;
  const char* names[] = {"org.gnome.Terminal", "firefox-esr", "Slack", "org.gnome.Nautilus",
                         "thunderbird"};
  for (int i = 0; i < 5; ++i) data.topApps.push_back({names[i], 3600.0 * (5 - i), 3});
  data.summary.totalSeconds = 3600 * 15;
  data.periodSummary.totalSeconds = 3600 * 15;
  data.periodSummary.topAppName = names[0];
  data.insights = {{"i1", "clock.fill", "Total screen time: 15.0h across the selected period", InsightSentiment::neutral},
                   {"i2", "timer", "Longest session: 1h 0m in Terminal", InsightSentiment::neutral}};
  data.heatmapCells = {{1, 9, 3900}};
  data.heatmapMax = 3900;
  for (int hour = 0; hour < 24; ++hour) {
    data.hourlyTrendPoints.push_back(
        {dateFromSeconds(1'773'014'400 + 3600.0 * hour), hour >= 8 && hour < 18 ? 1800.0 : 0});
  }
  return data;
}

ReviewScreenData review() {
  ReviewScreenData data;
  data.topApps = composite().topApps;
  data.topCategories = {{"Development", 3600 * 9}, {"Communication", 3600 * 6}};
  data.periodSummary.totalSeconds = 3600 * 15;
  return data;
}

// Sessions of apps whose names meet on one palette entry by hash
// (org.gnome.Terminal and firefox-esr), one after the other.
DetailsScreenData details() {
  DetailsScreenData data;
  const char* names[] = {"org.gnome.Terminal", "firefox-esr", "org.gnome.Terminal"};
  for (int i = 0; i < 3; ++i) {
    const Date start = dateFromSeconds(1'773'050'000 + 900.0 * i);
    data.sessions.push_back({.appName = names[i], .startTime = start, .endTime = start + std::chrono::seconds(600),
                             .durationSeconds = 600});
  }
  data.totalSessionCount = 3;
  data.totalSeconds = 1800;
  data.uniqueAppCount = 2;
  data.appFilterOptions = {{"org.gnome.Terminal", 1200, 2}, {"firefox-esr", 600, 1}};
  return data;
}

ReportScreenData report() {
  ReportScreenData data;
  data.topApps = composite().topApps;
  data.topCategories = review().topCategories;
  data.periodSummary.totalSeconds = 3600 * 15;
  return data;
}

}  // namespace

DashboardsQmlTestWorld::DashboardsQmlTestWorld(QObject* parent) : QObject(parent) {
  m_world.data->calls.answerAutomatically("fetchDashboardComposite",
                                          [](const HeldCall&) { return composite(); });
  m_world.data->calls.answerAutomatically("fetchDetailsData",
                                          [](const HeldCall&) { return details(); });
  m_world.data->calls.answerAutomatically("fetchDetailsAnalytics",
                                          [](const HeldCall&) { return DetailsAnalyticsData{}; });
  m_world.data->calls.answerAutomatically("fetchReviewData",
                                          [](const HeldCall&) { return review(); });
  m_world.data->calls.answerAutomatically("fetchReportCore",
                                          [](const HeldCall&) { return report(); });
  m_world.browsing->calls.answerAutomatically("fetchCompositeHistory", [](const HeldCall&) {
    web_history::BrowsingHistoryComposite history;
    history.topDomains = {{"lumenpad.example", 4, std::nullopt, {}},
                          {"orbitnote.example", 2, std::nullopt, {}}};
    history.hourlyCounts = {{9, 4}, {14, 2}};
    return history;
  });
}

QString DashboardsQmlTestWorld::lastDestination() const {
  if (m_world.navigated.empty()) return {};
  return QString::fromUtf8(rawValue(m_world.navigated.back()));
}

}  // namespace kelvra::testing

static void registerDashboardsTestWorld() {
  qmlRegisterType<kelvra::testing::DashboardsQmlTestWorld>("Kelvra.DashboardsTest", 1, 0,
                                                           "DashboardsTestWorld");
}
Q_COREAPP_STARTUP_FUNCTION(registerDashboardsTestWorld)
