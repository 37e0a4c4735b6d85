#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "dashboards/ui/ranked_table_model.h"
#include "dashboards/ui/report_content.h"
#include "ui/screen/dashboard_view_model.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The review screen: one review composite per key (30 apps, 20 categories,
// 5 apps a day) for the time trend, the distribution, the top items, the
// activity heat map and the collapsible breakdown. Grouping by apps or
// categories redraws the distribution, the top items and the breakdown
// without a query.
class KelvraReviewViewModel : public kelvra::DashboardViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY loadingChanged)
  Q_PROPERTY(bool isReloading READ isReloading NOTIFY loadingChanged)
  Q_PROPERTY(QString periodTotalText READ periodTotalText NOTIFY contentChanged)

  // "app" or "category".
  Q_PROPERTY(QString groupBy READ groupBy WRITE setGroupBy NOTIFY groupByChanged)
  Q_PROPERTY(QStringList groupByOptions READ groupByOptions CONSTANT)

  Q_PROPERTY(QList<kelvra::kit::ChartPoint> trendPoints READ trendPoints NOTIFY contentChanged)

  Q_PROPERTY(QString distributionSubtitle READ distributionSubtitle NOTIFY groupByChanged)
  Q_PROPERTY(QList<kelvra::kit::ChartBar> distributionSlices READ distributionSlices NOTIFY itemsChanged)

  Q_PROPERTY(QString topItemsTitle READ topItemsTitle NOTIFY groupByChanged)
  // Keyed and coloured by stored name, so equal shown names keep their own.
  Q_PROPERTY(QList<kelvra::kit::ChartBar> topItemBars READ topItemBars NOTIFY itemsChanged)

  Q_PROPERTY(QList<kelvra::kit::ChartCell> heatmapCells READ heatmapCells NOTIFY contentChanged)

  Q_PROPERTY(QString breakdownCountText READ breakdownCountText NOTIFY itemsChanged)
  Q_PROPERTY(kelvra::RankedTableModel* breakdownRows READ breakdownRows CONSTANT)
  Q_PROPERTY(
      bool isDetailTableExpanded READ isDetailTableExpanded NOTIFY detailTableExpandedChanged)

 public:
  explicit KelvraReviewViewModel(QObject* parent = nullptr);
  ~KelvraReviewViewModel() override;

  bool isLoading() const;
  bool showsProgress() const { return isLoading() && !m_hasLoadedOnce; }
  bool isReloading() const { return isLoading() && m_hasLoadedOnce; }
  QString periodTotalText() const;

  QString groupBy() const { return m_groupBy; }
  void setGroupBy(const QString& groupBy);
  QStringList groupByOptions() const { return {QStringLiteral("app"), QStringLiteral("category")}; }
  Q_INVOKABLE static QString groupByTitle(const QString& groupBy);

  QList<kit::ChartPoint> trendPoints() const { return m_content.trendPoints; }

  QString distributionSubtitle() const;
  QList<kit::ChartBar> distributionSlices() const;

  QString topItemsTitle() const;
  QList<kit::ChartBar> topItemBars() const;

  QList<kit::ChartCell> heatmapCells() const { return m_content.heatmapCells; }

  QString breakdownCountText() const;
  RankedTableModel* breakdownRows() { return &m_breakdownRows; }
  bool isDetailTableExpanded() const { return m_isDetailTableExpanded; }
  Q_INVOKABLE void toggleDetailTable();

 Q_SIGNALS:
  void loadingChanged();
  void contentChanged();
  void groupByChanged();
  void itemsChanged();
  void detailTableExpandedChanged();

 protected:
  void load() override;

 private:
  void apply(LoadResult<ReviewContent>& result);
  const std::vector<NamedSeconds>& items() const;
  void showGrouping();

  ScreenLoadRunner* m_load = nullptr;
  bool m_hasLoadedOnce = false;
  bool m_hasSummary = false;
  ReviewContent m_content;
  QString m_groupBy = QStringLiteral("app");
  RankedTableModel m_breakdownRows;
  bool m_isDetailTableExpanded = false;
};

}  // namespace kelvra
