#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "store/local_calendar.h"
#include "store/screen_time_data_serving.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// One block in force, as the tray popup shows it.
struct MenuBarActiveBlock {
  std::string type;  // "app", "category" or "domain"
  std::string value;
  std::string displayName;
  double remainingSeconds = 0;
};

// The tray popup and the tray label: today's total, the top five apps and the
// blocks in force, always on live data. Loads go through load runners in the
// scope "menu-bar" ("menu-bar-label" for the label): one at a time, and a
// superseded result is dropped. App names are shown by the popup through the
// icon provider's display-name rule.
class MenuBarExtraModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString todayTotalText READ todayTotalText NOTIFY changed)
  Q_PROPERTY(QString labelText READ labelText NOTIFY labelChanged)
  Q_PROPERTY(QVariantList topApps READ topApps NOTIFY changed)
  Q_PROPERTY(QVariantList activeBlocks READ activeBlocks NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY changed)

 public:
  // Reads the live blocks in force; throws on a read failure.
  using ActiveBlocksReader = std::function<std::vector<MenuBarActiveBlock>(Clock::TimePoint now)>;

  MenuBarExtraModel(std::shared_ptr<ScreenTimeDataServing> dataService, const Clock& clock, LocalCalendar calendar,
                    ActiveBlocksReader activeBlocks, QObject* parent = nullptr);

  QString todayTotalText() const;
  QString labelText() const;
  QVariantList topApps() const;
  QVariantList activeBlocks() const;
  // Until the first load ends, and while a newer one is under way.
  bool isLoading() const { return !m_hasLoaded || m_load.isLoading(); }
  bool showsEmptyText() const { return m_topApps.empty() && !isLoading(); }

  // The popup came on screen: the first load follows after `initialDelay`,
  // once per model; then every minute.
  Q_INVOKABLE void shown();
  // The tray label's own cadence (style "clockOnly" needs no total).
  void startLabel(bool showsTime);
  void load(const QString& reason);
  void loadLabel(const QString& reason);

  void setInitialDelayForTesting(int ms) { m_initialDelayMs = ms; }
  // The symbols the block rows name.
  static QStringList symbolNames();

 Q_SIGNALS:
  void changed();
  void labelChanged();

 private:
  struct Result {
    bool totalLoaded = false;
    double todayTotal = 0;
    bool appsLoaded = false;
    std::vector<AppUsageSummary> topApps;
    bool blocksLoaded = false;
    std::vector<MenuBarActiveBlock> activeBlocks;
  };
  void apply(const Result& result);

  std::shared_ptr<ScreenTimeDataServing> m_dataService;
  const Clock& m_clock;
  LocalCalendar m_calendar;
  ActiveBlocksReader m_readActiveBlocks;
  ScreenLoadRunner m_load;
  ScreenLoadRunner m_labelLoad;
  QTimer m_timer;
  QTimer m_labelTimer;
  int m_initialDelayMs = 750;
  bool m_hasRequestedInitialLoad = false;
  bool m_hasLoaded = false;
  double m_todayTotal = 0;
  double m_labelTotal = 0;
  std::vector<AppUsageSummary> m_topApps;
  std::vector<MenuBarActiveBlock> m_activeBlocks;
};

}  // namespace kelvra
