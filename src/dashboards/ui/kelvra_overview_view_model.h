#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <memory>

#include "dashboards/ui/overview_content.h"
#include "dashboards/ui/ranked_table_model.h"
#include "ui/screen/dashboard_view_model.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The overview: one composite load per key (range, granularity, refresh
// token) feeds the header, stat cards, insight ticker, the four charts and
// the ranked breakdown; after it the web-history summary waits 750 ms and
// loads on its own lane. The skeleton shows only before the first result; a
// reload keeps what is on screen. A failed load clears everything, the web
// card included, and shows the error. Superseded results are dropped.
class KelvraOverviewViewModel : public kelvra::DashboardViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool showsSkeleton READ showsSkeleton NOTIFY loadingChanged)
  Q_PROPERTY(bool hasLoadedOnce READ hasLoadedOnce NOTIFY loadingChanged)

  // Header.
  Q_PROPERTY(QString periodTotalText READ periodTotalText NOTIFY contentChanged)
  Q_PROPERTY(bool deltaVisible READ deltaVisible NOTIFY contentChanged)
  Q_PROPERTY(bool deltaRising READ deltaRising NOTIFY contentChanged)
  Q_PROPERTY(QString deltaText READ deltaText NOTIFY contentChanged)
  Q_PROPERTY(QString totalTimeText READ totalTimeText NOTIFY contentChanged)
  Q_PROPERTY(QString dailyAverageText READ dailyAverageText NOTIFY contentChanged)
  Q_PROPERTY(QString peakHourText READ peakHourText NOTIFY contentChanged)
  Q_PROPERTY(QString peakHourDurationText READ peakHourDurationText NOTIFY contentChanged)
  Q_PROPERTY(QString topAppText READ topAppText NOTIFY displayNamesChanged)
  Q_PROPERTY(QString topAppDurationText READ topAppDurationText NOTIFY contentChanged)

  // Insight ticker: {id, icon, text, sentiment}, the apps named as the cards
  // name them (display mode); its two preferences.
  Q_PROPERTY(QVariantList insights READ insights NOTIFY insightsChanged)
  Q_PROPERTY(bool tickerAutoScroll READ tickerAutoScroll NOTIFY tickerPreferencesChanged)
  Q_PROPERTY(bool tickerPauseOnHover READ tickerPauseOnHover NOTIFY tickerPreferencesChanged)

  // Time trend.
  Q_PROPERTY(QString trendTitle READ trendTitle NOTIFY contentChanged)
  Q_PROPERTY(QList<kelvra::kit::ChartPoint> trendPoints READ trendPoints NOTIFY contentChanged)
  Q_PROPERTY(double trendValueMax READ trendValueMax NOTIFY contentChanged)
  Q_PROPERTY(int trendXLabelStride READ trendXLabelStride NOTIFY contentChanged)

  // Distribution: one slice per legend row. A load emits displayNamesChanged
  // too, so rows that carry shown names notify with it.
  Q_PROPERTY(QList<kelvra::kit::ChartBar> distributionSlices READ distributionSlices NOTIFY
                 displayNamesChanged)

  // Top apps: the first five, keyed by shown name so equal names light up together.
  Q_PROPERTY(QList<kelvra::kit::ChartBar> topAppBars READ topAppBars NOTIFY displayNamesChanged)

  // Activity heat map, seconds per cell.
  Q_PROPERTY(QList<kelvra::kit::ChartCell> heatmapCells READ heatmapCells NOTIFY contentChanged)
  Q_PROPERTY(double heatmapScaleMax READ heatmapScaleMax NOTIFY contentChanged)

  // Web-history summary; webBody is "skeleton", "error", "empty" or "content".
  Q_PROPERTY(bool isWebHistoryLoading READ isWebHistoryLoading NOTIFY webHistoryChanged)
  Q_PROPERTY(QString webBody READ webBody NOTIFY webHistoryChanged)
  Q_PROPERTY(QString webBadgeText READ webBadgeText NOTIFY webHistoryChanged)
  Q_PROPERTY(QString webErrorText READ webErrorText NOTIFY webHistoryChanged)
  Q_PROPERTY(QString webTotalVisitsText READ webTotalVisitsText NOTIFY webHistoryChanged)
  Q_PROPERTY(QString webTopDomain READ webTopDomain NOTIFY webHistoryChanged)
  Q_PROPERTY(QVariantList webDomains READ webDomains NOTIFY webHistoryChanged)
  Q_PROPERTY(QList<kelvra::kit::ChartBar> webHourBars READ webHourBars NOTIFY webHistoryChanged)
  Q_PROPERTY(double webHourValueMax READ webHourValueMax NOTIFY webHistoryChanged)

  // Detailed breakdown.
  Q_PROPERTY(QString breakdownSubtitle READ breakdownSubtitle NOTIFY displayNamesChanged)
  Q_PROPERTY(QString breakdownCountText READ breakdownCountText NOTIFY contentChanged)
  Q_PROPERTY(kelvra::RankedTableModel* breakdownRows READ breakdownRows CONSTANT)
  Q_PROPERTY(
      bool isDetailTableExpanded READ isDetailTableExpanded NOTIFY detailTableExpandedChanged)

 public:
  explicit KelvraOverviewViewModel(QObject* parent = nullptr);
  ~KelvraOverviewViewModel() override;

  bool isLoading() const;
  bool showsSkeleton() const { return isLoading() && !m_hasLoadedOnce; }
  bool hasLoadedOnce() const { return m_hasLoadedOnce; }

  QString periodTotalText() const;
  bool deltaVisible() const { return m_content.deltaBadge.visible; }
  bool deltaRising() const { return m_content.deltaBadge.rising; }
  QString deltaText() const { return QString::fromStdString(m_content.deltaBadge.text); }
  QString totalTimeText() const;
  QString dailyAverageText() const;
  QString peakHourText() const;
  QString peakHourDurationText() const;
  QString topAppText() const;
  QString topAppDurationText() const;

  QVariantList insights() const { return m_insights; }
  bool tickerAutoScroll() const;
  bool tickerPauseOnHover() const;

  QString trendTitle() const;
  QList<kit::ChartPoint> trendPoints() const { return m_content.trendPoints; }
  double trendValueMax() const { return m_content.trendValueMax; }
  int trendXLabelStride() const { return m_content.trendIsHourly ? 3 : 1; }

  QList<kit::ChartBar> distributionSlices() const;

  QList<kit::ChartBar> topAppBars() const;

  QList<kit::ChartCell> heatmapCells() const { return m_content.heatmapCells; }
  double heatmapScaleMax() const { return m_content.heatmapScaleMax; }

  bool isWebHistoryLoading() const { return m_isWebHistoryLoading; }
  QString webBody() const;
  QString webBadgeText() const;
  QString webErrorText() const { return m_webError; }
  QString webTotalVisitsText() const { return QString::number(m_web.totalVisits); }
  QString webTopDomain() const { return m_web.topDomain; }
  QVariantList webDomains() const { return m_web.domains; }
  QList<kit::ChartBar> webHourBars() const { return m_web.hourBars; }
  double webHourValueMax() const { return m_web.hourValueMax; }

  QString breakdownSubtitle() const;
  QString breakdownCountText() const;
  RankedTableModel* breakdownRows() { return &m_breakdownRows; }
  bool isDetailTableExpanded() const { return m_isDetailTableExpanded; }
  Q_INVOKABLE void toggleDetailTable();

  // The pause before the web-history read (750 ms).
  void setWebHistoryDelay(std::chrono::milliseconds delay) { m_webHistoryDelay = delay; }

 Q_SIGNALS:
  void loadingChanged();
  void contentChanged();
  void webHistoryChanged();
  void tickerPreferencesChanged();
  void detailTableExpandedChanged();
  void insightsChanged();

 protected:
  void load() override;

 private:
  void applyComposite(LoadResult<OverviewContent>& result, Date start, Date end);
  void loadWebHistory(Date start, Date end);
  void applyWebHistory(LoadResult<WebHistorySummary>& result);
  // The ticker's rows with today's names; notifies only when a text changed.
  void refreshInsights();

  ScreenLoadRunner* m_composite = nullptr;
  ScreenLoadRunner* m_webHistory = nullptr;
  OverviewContent m_content;
  QVariantList m_insights;
  TimeGranularity m_granularity = TimeGranularity::day;
  bool m_hasLoadedOnce = false;
  RankedTableModel m_breakdownRows;
  bool m_isDetailTableExpanded = false;

  WebHistorySummary m_web;
  QString m_webError;
  bool m_isWebHistoryLoading = false;
  std::chrono::milliseconds m_webHistoryDelay{750};
  bool m_observingPreferences = false;
};

}  // namespace kelvra
