#include "app/menu_bar_extra_model.h"

#include <QVariantMap>

#include <algorithm>
#include <exception>

#include "app/menu_bar_formats.h"
#include "base/data_access.h"
#include "base/log.h"
#include "base/perf_trace.h"

namespace kelvra {

namespace {

ScreenLoadRunner::Options runnerOptions(const char* scope, const char* label) {
  ScreenLoadRunner::Options options;
  options.scope = DataAccessScope::background(scope);
  options.traceLabel = label;
  return options;
}

}  // namespace

MenuBarExtraModel::MenuBarExtraModel(std::shared_ptr<ScreenTimeDataServing> dataService, const Clock& clock,
                                     LocalCalendar calendar, ActiveBlocksReader activeBlocks, QObject* parent)
    : QObject(parent),
      m_dataService(std::move(dataService)),
      m_clock(clock),
      m_calendar(std::move(calendar)),
      m_readActiveBlocks(std::move(activeBlocks)),
      m_load(runnerOptions("menu-bar", "KelvraMenuBarExtra.loadData")),
      m_labelLoad(runnerOptions("menu-bar-label", "MenuBarLabel.loadTotal")) {
  m_timer.setInterval(60'000);
  connect(&m_timer, &QTimer::timeout, this, [this] { load(QStringLiteral("timer")); });
  m_labelTimer.setInterval(60'000);
  connect(&m_labelTimer, &QTimer::timeout, this, [this] { loadLabel(QStringLiteral("timer")); });
  connect(&m_load, &ScreenLoadRunner::isLoadingChanged, this, &MenuBarExtraModel::changed);
}

QString MenuBarExtraModel::todayTotalText() const {
  return QString::fromStdString(formatMenuBarDuration(m_todayTotal));
}

QString MenuBarExtraModel::labelText() const {
  return QString::fromStdString(formatMenuBarCompactDuration(m_labelTotal));
}

QVariantList MenuBarExtraModel::topApps() const {
  QVariantList list;
  for (const auto& app : m_topApps) {
    list.append(QVariantMap{{QStringLiteral("appName"), QString::fromStdString(app.appName)},
                            {QStringLiteral("durationText"),
                             QString::fromStdString(formatMenuBarDuration(app.totalSeconds))}});
  }
  return list;
}

namespace {

// Websites are drawn as a globe, apps and categories as a shield.
QString blockSymbol(const std::string& type) {
  return type == "domain" ? QStringLiteral("globe") : QStringLiteral("shield.fill");
}

}  // namespace

QStringList MenuBarExtraModel::symbolNames() { return {blockSymbol("domain"), blockSymbol("app")}; }

QVariantList MenuBarExtraModel::activeBlocks() const {
  QVariantList list;
  for (size_t i = 0; i < m_activeBlocks.size() && i < 3; ++i) {
    const auto& block = m_activeBlocks[i];
    list.append(QVariantMap{
        {QStringLiteral("icon"), blockSymbol(block.type)},
        {QStringLiteral("name"), QString::fromStdString(block.displayName.empty() ? block.value : block.displayName)},
        {QStringLiteral("remainingText"), QString::fromStdString(formatMenuBarDuration(block.remainingSeconds))}});
  }
  return list;
}

void MenuBarExtraModel::shown() {
  if (m_hasRequestedInitialLoad) return;
  m_hasRequestedInitialLoad = true;
  PerfTrace::log("KelvraMenuBarExtra initial task scheduled");
  QTimer::singleShot(m_initialDelayMs, this, [this] { load(QStringLiteral("initial")); });
  m_timer.start();
}

void MenuBarExtraModel::startLabel(bool showsTime) {
  m_labelTimer.stop();
  if (!showsTime) return;
  PerfTrace::log("MenuBarLabel initial total task scheduled");
  QTimer::singleShot(m_initialDelayMs, this, [this] { loadLabel(QStringLiteral("initial")); });
  m_labelTimer.start();
}

void MenuBarExtraModel::load(const QString& reason) {
  const Clock::TimePoint now = m_clock.now();
  FilterSnapshot today;
  today.startDate = m_calendar.startOfDay(now);
  today.endDate = now;
  today.granularity = TimeGranularity::day;
  m_load.request(
      "reason=" + reason.toStdString(),
      [service = m_dataService, readBlocks = m_readActiveBlocks, today, now] {
        Result result;
        try {
          result.todayTotal = service->fetchTodaySummary().todayTotalSeconds;
          result.totalLoaded = true;
          result.topApps = service->fetchTopApps(today, 5);
          result.appsLoaded = true;
          try {
            if (readBlocks) result.activeBlocks = readBlocks(now);
            result.blocksLoaded = true;
          } catch (const std::exception& error) {
            // Keep the previous list rather than claim that nothing is blocked.
            logLine("MenuBar", std::string("Failed to read active blocks: ") + error.what(), LogLevel::Warning);
          }
        } catch (const std::exception& error) {
          logLine("MenuBar", std::string("Failed to load data: ") + error.what(), LogLevel::Warning);
        }
        return result;
      },
      [this](LoadResult<Result> result) {
        if (result.ok()) apply(result.value());
      });
  Q_EMIT changed();
}

void MenuBarExtraModel::apply(const Result& result) {
  if (result.totalLoaded) m_todayTotal = result.todayTotal;
  if (result.appsLoaded) m_topApps = result.topApps;
  if (result.blocksLoaded) m_activeBlocks = result.activeBlocks;
  m_hasLoaded = true;
  Q_EMIT changed();
}

void MenuBarExtraModel::loadLabel(const QString& reason) {
  m_labelLoad.request(
      "reason=" + reason.toStdString(),
      [service = m_dataService]() -> std::optional<double> {
        try {
          return service->fetchTodaySummary().todayTotalSeconds;
        } catch (const std::exception& error) {
          logLine("MenuBar", std::string("Failed to load total: ") + error.what(), LogLevel::Warning);
          return std::nullopt;
        }
      },
      [this](LoadResult<std::optional<double>> total) {
        if (!total.ok() || !total.value()) return;
        m_labelTotal = *total.value();
        Q_EMIT labelChanged();
      });
}

}  // namespace kelvra
