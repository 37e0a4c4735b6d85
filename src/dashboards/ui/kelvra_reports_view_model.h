#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "dashboards/ui/ranked_table_model.h"
#include "dashboards/ui/report_content.h"
#include "export/settings/export_sections.h"
#include "ui/screen/dashboard_view_model.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The reports screen: one report composite per key (50 apps, 20 categories),
// shown as three cards, the chart of the chosen grouping (apps, categories
// or days), the weekday averages and the data table. Switching the grouping
// or the format never queries. The export runs the coordinator on a worker
// in the reports scope and shows the written file; it finishes even after
// the screen was left.
class KelvraReportsViewModel : public kelvra::DashboardViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY loadingChanged)
  Q_PROPERTY(bool isReloading READ isReloading NOTIFY loadingChanged)

  Q_PROPERTY(QString grouping READ grouping WRITE setGrouping NOTIFY groupingChanged)
  Q_PROPERTY(QStringList groupingOptions READ groupingOptions CONSTANT)
  Q_PROPERTY(
      QString exportFormat READ exportFormat WRITE setExportFormat NOTIFY exportFormatChanged)
  Q_PROPERTY(QStringList formatOptions READ formatOptions CONSTANT)

  // Cards.
  Q_PROPERTY(QString totalTimeText READ totalTimeText NOTIFY contentChanged)
  Q_PROPERTY(QString appsTrackedText READ appsTrackedText NOTIFY contentChanged)
  Q_PROPERTY(QString categoriesText READ categoriesText NOTIFY contentChanged)
  Q_PROPERTY(QString topAppText READ topAppText NOTIFY displayNamesChanged)
  Q_PROPERTY(QString topAppDurationText READ topAppDurationText NOTIFY contentChanged)

  // Section 01, by the grouping: "apps", "categories" or "days".
  Q_PROPERTY(QString chartKind READ grouping NOTIFY groupingChanged)
  Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY groupingChanged)
  Q_PROPERTY(QString chartEmptyText READ chartEmptyText NOTIFY groupingChanged)
  Q_PROPERTY(QList<kelvra::kit::ChartBar> chartBars READ chartBars NOTIFY chartChanged)
  // The stored names the category chart colours its bars by, in order: the
  // palette spreads its colours over the whole list, and the table's dots
  // repeat them. Empty for the other groupings.

  // Section 02.
  Q_PROPERTY(QList<kelvra::kit::ChartBar> weekdayBars READ weekdayBars NOTIFY contentChanged)

  // Section 03: the rows of the chosen grouping.
  Q_PROPERTY(kelvra::RankedTableModel* tableRows READ tableRows CONSTANT)

  // Export.
  Q_PROPERTY(bool isExporting READ isExporting NOTIFY exportChanged)
  Q_PROPERTY(bool exportFailed READ exportFailed NOTIFY exportChanged)
  Q_PROPERTY(QString exportErrorMessage READ exportErrorMessage NOTIFY exportChanged)

 public:
  explicit KelvraReportsViewModel(QObject* parent = nullptr);
  ~KelvraReportsViewModel() override;

  bool isLoading() const;
  bool showsProgress() const { return isLoading() && !m_hasLoadedOnce; }
  bool isReloading() const { return isLoading() && m_hasLoadedOnce; }

  QString grouping() const { return m_grouping; }
  void setGrouping(const QString& grouping);
  QStringList groupingOptions() const;
  Q_INVOKABLE static QString groupingTitle(const QString& grouping);
  QString exportFormat() const { return QString::fromStdString(rawValue(m_exportFormat)); }
  void setExportFormat(const QString& format);
  QStringList formatOptions() const;
  Q_INVOKABLE static QString formatTitle(const QString& format);

  QString totalTimeText() const;
  QString appsTrackedText() const { return QString::number(m_content.appCount); }
  QString categoriesText() const;
  QString topAppText() const;
  QString topAppDurationText() const;

  QString chartTitle() const;
  QString chartEmptyText() const;
  QList<kit::ChartBar> chartBars() const;

  QList<kit::ChartBar> weekdayBars() const { return m_content.weekdayBars; }

  RankedTableModel* tableRows() { return &m_tableRows; }

  bool isExporting() const { return m_isExporting; }
  bool exportFailed() const { return m_exportFailed; }
  QString exportErrorMessage() const;
  // Writes the report of the current filter in the chosen format.
  Q_INVOKABLE void exportReport();
  // "OK" on the failure notice.
  Q_INVOKABLE void dismissExportError();

 Q_SIGNALS:
  void loadingChanged();
  void contentChanged();
  void groupingChanged();
  void chartChanged();
  void exportFormatChanged();
  void exportChanged();

 protected:
  void load() override;

 private:
  void apply(LoadResult<ReportContent>& result);
  void showGrouping();
  void exportFinished(const std::filesystem::path& file, const QString& error);

  ScreenLoadRunner* m_load = nullptr;
  bool m_hasLoadedOnce = false;
  ReportContent m_content;
  QString m_grouping = QStringLiteral("app");
  ExportFormat m_exportFormat = ExportFormat::csv;
  RankedTableModel m_tableRows;
  bool m_isExporting = false;
  bool m_exportFailed = false;
  QString m_exportError;
};

}  // namespace kelvra
