#include "dashboards/ui/kelvra_reports_view_model.h"

#include <stdexcept>

#include "base/log.h"
#include "base/qt/executors.h"
#include "dashboards/ui/dashboard_figures.h"
#include "ui/kit/text/kit.h"

namespace kelvra {
namespace {

constexpr int kTopAppsLimit = 50;
constexpr int kTopCategoriesLimit = 20;

}  // namespace

KelvraReportsViewModel::KelvraReportsViewModel(QObject* parent) : DashboardViewModel(parent) {
  connect(this, &DashboardViewModel::displayNamesChanged, this,
          &KelvraReportsViewModel::chartChanged);
}

KelvraReportsViewModel::~KelvraReportsViewModel() = default;

bool KelvraReportsViewModel::isLoading() const {
  return !m_load || m_load->isLoading();
}

void KelvraReportsViewModel::load() {
  if (!m_load) {
    m_load = new ScreenLoadRunner(context(), NavigationDestination::reports,
                                  "KelvraReportsView.loadData", this);
    connect(m_load, &ScreenLoadRunner::isLoadingChanged, this,
            &KelvraReportsViewModel::loadingChanged);
    // "reports:day" (a screenshot) opens on that grouping.
    if (groupingOptions().contains(context()->initialPage())) setGrouping(context()->initialPage());
  }
  const FilterSnapshot snapshot = context()->filter()->snapshot();
  m_load->request(
      "",
      [snapshot](const ScreenEnvironment& environment) {
        if (!environment.dataService) throw std::runtime_error("No screen-time data service.");
        return makeReportContent(
            environment.dataService->fetchReportCore(snapshot, kTopAppsLimit, kTopCategoriesLimit));
      },
      [this](LoadResult<ReportContent> result) { apply(result); });
  Q_EMIT loadingChanged();
}

void KelvraReportsViewModel::apply(LoadResult<ReportContent>& result) {
  m_hasLoadedOnce = true;
  if (!result.ok()) {
    // The sections keep the last good load behind the error view.
    setLoadError(result.error());
    return;
  }
  m_content = std::move(result.value());
  clearLoadError();
  prefetchIcons(m_content.appNames, kTopAppsLimit, 14);
  showGrouping();
  Q_EMIT contentChanged();
  Q_EMIT displayNamesChanged();
}

QStringList KelvraReportsViewModel::groupingOptions() const {
  return {QStringLiteral("app"), QStringLiteral("category"), QStringLiteral("day")};
}

QString KelvraReportsViewModel::groupingTitle(const QString& grouping) {
  if (grouping == QLatin1String("category")) return QStringLiteral("By Category");
  if (grouping == QLatin1String("day")) return QStringLiteral("By Day");
  return QStringLiteral("By App");
}

void KelvraReportsViewModel::setGrouping(const QString& grouping) {
  if (grouping == m_grouping || !groupingOptions().contains(grouping)) return;
  m_grouping = grouping;
  showGrouping();
  Q_EMIT groupingChanged();
}

// Picks the chart and the rows of the grouping from the loaded content.
void KelvraReportsViewModel::showGrouping() {
  if (m_grouping == QLatin1String("category")) {
    m_tableRows.setRows(m_content.categoryRows);
  } else if (m_grouping == QLatin1String("day")) {
    m_tableRows.setRows(m_content.dayRows);
  } else {
    m_tableRows.setRows(m_content.appRows);
  }
  Q_EMIT chartChanged();
}

QStringList KelvraReportsViewModel::formatOptions() const {
  QStringList options;
  for (ExportFormat format : allExportFormats())
    options.append(QString::fromStdString(rawValue(format)));
  return options;
}

QString KelvraReportsViewModel::formatTitle(const QString& format) {
  const auto parsed = exportFormatFromRaw(format.toStdString());
  return parsed ? QString::fromStdString(displayName(*parsed)) : format;
}

void KelvraReportsViewModel::setExportFormat(const QString& format) {
  const auto parsed = exportFormatFromRaw(format.toStdString());
  if (!parsed || *parsed == m_exportFormat) return;
  m_exportFormat = *parsed;
  Q_EMIT exportFormatChanged();
}

QString KelvraReportsViewModel::totalTimeText() const {
  return durationText(m_content.periodSummary.totalSeconds);
}

QString KelvraReportsViewModel::categoriesText() const {
  return QString::fromStdString(
      countLabel(static_cast<std::size_t>(m_content.categoryCount), "categories"));
}

QString KelvraReportsViewModel::topAppText() const {
  const std::string& name = m_content.periodSummary.topAppName;
  return shownName(name.empty() ? QStringLiteral("None") : QString::fromStdString(name));
}

QString KelvraReportsViewModel::topAppDurationText() const {
  return durationText(m_content.periodSummary.topAppSeconds);
}

QString KelvraReportsViewModel::chartTitle() const {
  const QString title = m_grouping == QLatin1String("category")
                            ? QStringLiteral("Category Distribution")
                        : m_grouping == QLatin1String("day") ? QStringLiteral("Daily Time")
                                                             : QStringLiteral("App Distribution");
  return kit::Kit::numberedSectionTitle(1, title);
}

QString KelvraReportsViewModel::chartEmptyText() const {
  if (m_grouping == QLatin1String("category")) return QStringLiteral("No category data available.");
  if (m_grouping == QLatin1String("day")) return QStringLiteral("No trend data available.");
  return QStringLiteral("No app data available.");
}

// App bars are keyed by their stored names: two apps that read the same
// keep two bars.
QList<kit::ChartBar> KelvraReportsViewModel::chartBars() const {
  if (m_grouping == QLatin1String("category")) return m_content.categoryBars;
  if (m_grouping == QLatin1String("day")) return m_content.dayBars;
  QList<kit::ChartBar> bars = m_content.appBars;
  for (kit::ChartBar& bar : bars) bar.name = bar.tooltipTitle = shownName(bar.key);
  return bars;
}

QString KelvraReportsViewModel::exportErrorMessage() const {
  return m_exportError.isEmpty() ? QStringLiteral("Unknown error") : m_exportError;
}

void KelvraReportsViewModel::exportReport() {
  ScreenContext* screen = context();
  if (m_isExporting || !screen) return;
  m_isExporting = true;
  m_exportFailed = false;
  m_exportError.clear();
  Q_EMIT exportChanged();

  // The export takes its own snapshot and outlives the screen: its outcome
  // goes to the view model while it exists, else to the context.
  const FilterSnapshot snapshot = screen->filter()->snapshot();
  auto coordinator = screen->environment().exportCoordinator;
  const ExportFormat format = m_exportFormat;
  QPointer<KelvraReportsViewModel> self(this);
  QPointer<ScreenContext> owner(screen);
  auto pending = std::make_shared<ScreenContext::PendingWork>(screen->holdPendingWork());
  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::reports), [&] {
    BackgroundExecutor().submit([=]() mutable {
      std::filesystem::path file;
      QString error;
      try {
        if (!coordinator) throw std::runtime_error("Export is not available.");
        file = coordinator->exportDestination(format, NavigationDestination::reports, snapshot);
      } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        if (error.isEmpty()) error = QStringLiteral("Unknown error");
      } catch (...) {
        error = QStringLiteral("Unknown error");
      }
      coordinator.reset();
      postToMainThread([self, owner, file, error, pending] {
        if (self) {
          self->exportFinished(file, error);
        } else if (!error.isEmpty()) {
          logLine("Reports", "Export failed: " + error.toStdString(), LogLevel::Warning);
        } else if (owner) {
          owner->revealFile(QString::fromStdString(file.string()));
        }
        pending->release();
      });
    });
  });
}

void KelvraReportsViewModel::exportFinished(const std::filesystem::path& file,
                                            const QString& error) {
  m_isExporting = false;
  if (error.isEmpty()) {
    // Shows the new file in the file manager, or opens its folder.
    if (ScreenContext* screen = context())
      screen->revealFile(QString::fromStdString(file.string()));
  } else {
    m_exportFailed = true;
    m_exportError = error;
  }
  Q_EMIT exportChanged();
}

void KelvraReportsViewModel::dismissExportError() {
  if (!m_exportFailed) return;
  m_exportFailed = false;
  m_exportError.clear();
  Q_EMIT exportChanged();
}

}  // namespace kelvra
