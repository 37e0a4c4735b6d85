#include "app/menu_bar_extra_model.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <iostream>

#include "app/menu_bar_formats.h"
#include "base/data_access.h"
#include "base/log.h"
#include "base/perf_trace.h"

namespace kelvra {

struct MenuBarExtraModel::Result {
  bool totalLoaded = false;
  double todayTotal = 0;
  bool appsLoaded = false;
  std::vector<AppUsageSummary> topApps;
  bool blocksLoaded = false;
  std::vector<MenuBarActiveBlock> activeBlocks;
};

MenuBarExtraModel::MenuBarExtraModel(std::shared_ptr<ScreenTimeDataServing> dataService, const Clock& clock,
                                     LocalCalendar calendar, ActiveBlocksReader activeBlocks, DisplayName displayName,
                                     QObject* parent)
    : QObject(parent),
      m_dataService(std::move(dataService)),
      m_clock(clock),
      m_calendar(std::move(calendar)),
      m_readActiveBlocks(std::move(activeBlocks)),
      m_displayName(std::move(displayName)) {
  m_timer.setInterval(60'000);
  connect(&m_timer, &QTimer::timeout, this, [this] { load(QStringLiteral("timer")); });
  m_labelTimer.setInterval(60'000);
  connect(&m_labelTimer, &QTimer::timeout, this, [this] { loadLabel(QStringLiteral("timer")); });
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
    const QString name = QString::fromStdString(app.appName);
    list.append(QVariantMap{{QStringLiteral("appName"), name},
                            {QStringLiteral("displayName"), m_displayName ? m_displayName(name) : name},
                            {QStringLiteral("durationText"),
                             QString::fromStdString(formatMenuBarDuration(app.totalSeconds))}});
  }
  return list;
}

QVariantList MenuBarExtraModel::activeBlocks() const {
  QVariantList list;
  for (size_t i = 0; i < m_activeBlocks.size() && i < 3; ++i) {
    const auto& block = m_activeBlocks[i];
    list.append(QVariantMap{
        {QStringLiteral("icon"), block.type == "domain" ? QStringLiteral("globe") : QStringLiteral("shield.fill")},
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
  const quint64 generation = ++m_generation;
  m_isLoading = true;
  Q_EMIT changed();
  const std::string detail = "reason=" + reason.toStdString();
  const Clock::TimePoint now = m_clock.now();
  FilterSnapshot today;
  today.startDate = m_calendar.startOfDay(now);
  today.endDate = now;
  today.granularity = TimeGranularity::day;

  QPointer<MenuBarExtraModel> self(this);
  auto service = m_dataService;
  auto readBlocks = m_readActiveBlocks;
  DataAccessContext::withScope(DataAccessScope::background("menu-bar"), [&] {
    m_executor.submit([self, generation, detail, today, now, service, readBlocks] {
      const double start = PerfTrace::begin("KelvraMenuBarExtra.loadData", detail);
      auto result = std::make_shared<Result>();
      try {
        result->todayTotal = service->fetchTodaySummary().todayTotalSeconds;
        result->totalLoaded = true;
        result->topApps = service->fetchTopApps(today, 5);
        result->appsLoaded = true;
        try {
          if (readBlocks) result->activeBlocks = readBlocks(now);
          result->blocksLoaded = true;
        } catch (const std::exception& error) {
          // Keep the previous list rather than claim that nothing is blocked.
          logLine("MenuBar", std::string("Failed to read active blocks: ") + error.what(), LogLevel::Warning);
        }
      } catch (const std::exception& error) {
        std::cout << "[MenuBar] Failed to load data: " << error.what() << std::endl;
      }
      PerfTrace::end("KelvraMenuBarExtra.loadData", start, detail);
      postToMainThread([self, generation, result] {
        if (self) self->apply(generation, result);
      });
    });
  });
}

void MenuBarExtraModel::apply(quint64 generation, const std::shared_ptr<Result>& result) {
  if (generation != m_generation) return;  // a later load is under way
  if (result->totalLoaded) m_todayTotal = result->todayTotal;
  if (result->appsLoaded) m_topApps = result->topApps;
  if (result->blocksLoaded) m_activeBlocks = result->activeBlocks;
  m_isLoading = false;
  Q_EMIT changed();
}

void MenuBarExtraModel::loadLabel(const QString& reason) {
  const quint64 generation = ++m_labelGeneration;
  const std::string detail = "reason=" + reason.toStdString();
  QPointer<MenuBarExtraModel> self(this);
  auto service = m_dataService;
  DataAccessContext::withScope(DataAccessScope::background("menu-bar-label"), [&] {
    m_executor.submit([self, generation, detail, service] {
      const double start = PerfTrace::begin("MenuBarLabel.loadTotal", detail);
      std::optional<double> total;
      try {
        total = service->fetchTodaySummary().todayTotalSeconds;
      } catch (const std::exception& error) {
        std::cout << "[MenuBar] Failed to load total: " << error.what() << std::endl;
      }
      PerfTrace::end("MenuBarLabel.loadTotal", start, detail);
      postToMainThread([self, generation, total] {
        if (!self || generation != self->m_labelGeneration || !total) return;
        self->m_labelTotal = *total;
        Q_EMIT self->labelChanged();
      });
    });
  });
}

}  // namespace kelvra
