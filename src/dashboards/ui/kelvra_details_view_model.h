#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "dashboards/ui/details_timeline_model.h"
#include "ui/screen/dashboard_view_model.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The details data of one load, made on the worker.
struct DetailsContent {
  QList<TimelineRow> rows;
  int totalSessionCount = 0;
  double totalSeconds = 0;
  int uniqueAppCount = 0;
  QStringList appOptions;     // stored names, most time first (at most 50)
  QStringList prefetchNames;  // sessions' and options' names, distinct
  double maxSessionDuration = 1;
};

DetailsContent makeDetailsContent(const DetailsScreenData& data);

// The details screen: the period's sessions 200 at a time, narrowed to one
// app by its chips, with the summary and, on a lane of its own, the
// transitions and context switches of the whole filter. The key adds the
// chosen app and the page limit. The progress indicator shows on the first
// load only; later loads keep the timeline, and a longer page appends below
// the rows already shown.
class KelvraDetailsViewModel : public kelvra::DashboardViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY loadingChanged)
  Q_PROPERTY(QString sessionCountText READ sessionCountText NOTIFY contentChanged)

  Q_PROPERTY(QString selectedApp READ selectedApp NOTIFY selectionChanged)
  Q_PROPERTY(QStringList chipNames READ chipNames NOTIFY contentChanged)

  Q_PROPERTY(kelvra::DetailsTimelineModel* timeline READ timeline CONSTANT)
  Q_PROPERTY(double maxSessionDuration READ maxSessionDuration NOTIFY contentChanged)
  Q_PROPERTY(QString loadMoreText READ loadMoreText NOTIFY contentChanged)

  Q_PROPERTY(QString totalSessionsText READ totalSessionsText NOTIFY contentChanged)
  Q_PROPERTY(QString totalTimeText READ totalTimeText NOTIFY contentChanged)
  Q_PROPERTY(QString averageSessionText READ averageSessionText NOTIFY contentChanged)
  Q_PROPERTY(QString uniqueAppsText READ uniqueAppsText NOTIFY contentChanged)

  Q_PROPERTY(bool isLoadingAnalytics READ isLoadingAnalytics NOTIFY analyticsLoadingChanged)
  // The first 8: {fromApp, toApp, countText}.
  Q_PROPERTY(QVariantList transitions READ transitions NOTIFY analyticsChanged)
  Q_PROPERTY(bool hasContextSwitches READ hasContextSwitches NOTIFY analyticsChanged)
  Q_PROPERTY(QString totalSwitchesText READ totalSwitchesText NOTIFY analyticsChanged)
  Q_PROPERTY(QString peakHourText READ peakHourText NOTIFY analyticsChanged)
  Q_PROPERTY(QString peakSwitchesText READ peakSwitchesText NOTIFY analyticsChanged)

 public:
  static constexpr int kPageSize = 200;

  explicit KelvraDetailsViewModel(QObject* parent = nullptr);
  ~KelvraDetailsViewModel() override;

  bool isLoading() const;
  bool showsProgress() const { return isLoading() && !m_hasLoadedOnce; }
  QString sessionCountText() const {
    return QString::number(m_totalSessionCount) + QStringLiteral(" sessions");
  }

  QString selectedApp() const { return m_selectedApp; }
  QStringList chipNames() const { return m_appOptions.mid(0, 15); }
  // "All Apps": every app, the first page.
  Q_INVOKABLE void selectAllApps();
  // A chip: narrows to the app, or back to all apps when it is the chosen one.
  Q_INVOKABLE void toggleApp(const QString& appName);
  Q_INVOKABLE void loadMore();
  int sessionLimit() const { return m_sessionLimit; }

  DetailsTimelineModel* timeline() { return &m_timeline; }
  double maxSessionDuration() const { return m_maxSessionDuration; }
  QString loadMoreText() const;

  QString totalSessionsText() const { return QString::number(m_totalSessionCount); }
  QString totalTimeText() const;
  QString averageSessionText() const;
  QString uniqueAppsText() const { return QString::number(m_uniqueAppCount); }

  bool isLoadingAnalytics() const { return m_analytics && m_analytics->isLoading(); }
  QVariantList transitions() const;
  bool hasContextSwitches() const { return !m_contextSwitches.empty(); }
  QString totalSwitchesText() const;
  QString peakHourText() const;
  QString peakSwitchesText() const;
  // What the newest analytics load covers.
  QString analyticsKey() const { return m_analyticsKey; }

 Q_SIGNALS:
  void loadingChanged();
  void contentChanged();
  void selectionChanged();
  void analyticsChanged();
  void analyticsLoadingChanged();

 protected:
  void load() override;
  QString screenKey() const override;

 private:
  void applyDetails(LoadResult<DetailsContent>& result, const FilterSnapshot& snapshot);
  void loadAnalytics(const FilterSnapshot& snapshot);
  void choose(const QString& app);

  ScreenLoadRunner* m_details = nullptr;
  ScreenLoadRunner* m_analytics = nullptr;
  bool m_hasLoadedOnce = false;

  QString m_selectedApp;
  int m_sessionLimit = kPageSize;

  DetailsTimelineModel m_timeline;
  int m_totalSessionCount = 0;
  double m_totalSeconds = 0;
  int m_uniqueAppCount = 0;
  QStringList m_appOptions;
  double m_maxSessionDuration = 1;

  QString m_analyticsKey;
  std::vector<ContextSwitchPoint> m_contextSwitches;
  std::vector<AppTransition> m_transitions;
};

}  // namespace kelvra
