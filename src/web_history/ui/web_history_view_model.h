#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"
#include "web_history/ui/domain_table_model.h"
#include "web_history/ui/visit_list_model.h"
#include "web_history/ui/web_history_presentation.h"
#include "web_history/ui/web_history_rows.h"

class QThreadPool;

namespace kelvra::web_history {

// The web-history screen: which browsers are offered, the browser, tab and
// search text chosen, the loads and what they produced (visit rows, tiles,
// the domain table with its expanded pages, the activity series) and the
// load error.
//
// Loads (all on the background executor, in the screen's scope):
// - availability, when the screen starts and after a live/demo switch;
// - the full load ("WebHistoryView.loadAll"), whenever the load key
//   (availability, period, browser, refresh token) changes;
// - the visits reload of the search row;
// - one lane per expanded domain for its pages.
// A full load carries a visits generation shared with the search reloads,
// so whichever of them was asked for last decides the visits. Each full load
// collapses every domain and drops page requests still running. Results
// reach the screen only while it exists and its environment is on show.
class WebHistoryViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)

  Q_PROPERTY(int tab READ tabIndex NOTIFY tabChanged)
  Q_PROPERTY(QList<kelvra::web_history::WebHistoryTabItem> tabs READ tabs CONSTANT)
  Q_PROPERTY(QString browserFilter READ browserFilterName NOTIFY browserFilterChanged)
  Q_PROPERTY(QList<kelvra::web_history::BrowserChip> browserChips READ browserChips NOTIFY browserChipsChanged)
  // What the search field holds; typing changes only this.
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool hasLoadedOnce READ hasLoadedOnce NOTIFY loadingChanged)
  Q_PROPERTY(bool showsSkeleton READ showsSkeleton NOTIFY loadingChanged)

  Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
  Q_PROPERTY(bool errorIsPermission READ errorIsPermission NOTIFY errorChanged)
  Q_PROPERTY(QString errorPath READ errorPath NOTIFY errorChanged)

  Q_PROPERTY(QString totalVisits READ totalVisits NOTIFY summaryChanged)
  Q_PROPERTY(QString domainCount READ domainCount NOTIFY summaryChanged)
  Q_PROPERTY(QString dailyAverage READ dailyAverage NOTIFY summaryChanged)
  Q_PROPERTY(QString peakHour READ peakHour NOTIFY summaryChanged)

  Q_PROPERTY(kelvra::web_history::VisitListModel* visits READ visits CONSTANT)
  Q_PROPERTY(bool showsTimelineEmpty READ showsTimelineEmpty NOTIFY timelineStateChanged)
  Q_PROPERTY(bool showsTimelineFooter READ showsTimelineFooter NOTIFY timelineStateChanged)

  Q_PROPERTY(kelvra::web_history::DomainTableModel* domainRows READ domainRows CONSTANT)
  Q_PROPERTY(bool hasDomains READ hasDomains NOTIFY summaryChanged)
  Q_PROPERTY(QList<kelvra::kit::ChartBar> domainChartBars READ domainChartBars NOTIFY summaryChanged)
  Q_PROPERTY(double domainChartMax READ domainChartMax NOTIFY summaryChanged)

  Q_PROPERTY(bool hasDailyCounts READ hasDailyCounts NOTIFY summaryChanged)
  Q_PROPERTY(QList<kelvra::kit::ChartBar> dailyBars READ dailyBars NOTIFY summaryChanged)
  Q_PROPERTY(int dailyLabelStride READ dailyLabelStride NOTIFY summaryChanged)
  Q_PROPERTY(bool hasHourlyVisits READ hasHourlyVisits NOTIFY summaryChanged)
  Q_PROPERTY(QList<kelvra::kit::ChartBar> hourlyBars READ hourlyBars NOTIFY summaryChanged)
  Q_PROPERTY(QVariantList hourMarks READ hourMarks CONSTANT)

 public:
  enum Tab { Timeline = 0, TopDomains = 1, Activity = 2 };
  Q_ENUM(Tab)

  explicit WebHistoryViewModel(QObject* parent = nullptr);
  ~WebHistoryViewModel() override;

  // Tests run the loads on a pool of their own; set before the context.
  void setThreadPool(QThreadPool* pool) { m_pool = pool; }

  ScreenContext* context() const { return m_context; }
  // Starts the screen: the availability query, then the first full load.
  void setContext(ScreenContext* context);

  int tabIndex() const { return int(m_tab); }
  WebHistoryTab tab() const { return m_tab; }
  QList<WebHistoryTabItem> tabs() const;
  QString browserFilterName() const;
  BrowserSource browserFilter() const { return m_browserFilter; }
  QList<BrowserChip> browserChips() const;
  const std::vector<BrowserSource>& availableBrowsers() const { return m_availableBrowsers; }
  bool hasResolvedBrowserAvailability() const { return m_hasResolvedAvailability; }
  QString searchText() const { return m_searchText; }
  void setSearchText(const QString& text);

  bool isLoading() const { return m_isLoading; }
  bool hasLoadedOnce() const { return m_hasLoadedOnce; }
  bool showsSkeleton() const { return m_isLoading && !m_hasLoadedOnce; }

  bool hasError() const { return m_error.has_value(); }
  QString errorMessage() const { return m_error ? m_error->message : QString(); }
  bool errorIsPermission() const { return m_error && m_error->isPermission; }
  QString errorPath() const { return m_error ? m_error->path : QString(); }

  QString totalVisits() const { return m_summary.totalVisits; }
  QString domainCount() const { return m_summary.domainCount; }
  QString dailyAverage() const { return m_summary.dailyAverage; }
  QString peakHour() const { return m_summary.peakHour; }

  VisitListModel* visits() const { return m_visits; }
  // A data refresh does not hide the empty text while it loads.
  bool showsTimelineEmpty() const {
    return m_visits->count() == 0 && (!m_isLoading || m_refreshing);
  }
  bool showsTimelineFooter() const { return m_visits->count() >= kVisitLimit; }

  DomainTableModel* domainRows() const { return m_domainRows; }
  bool hasDomains() const { return !m_summary.domains.empty(); }
  QList<kit::ChartBar> domainChartBars() const { return m_summary.domainBars; }
  double domainChartMax() const { return m_summary.chartMax; }

  bool hasDailyCounts() const { return !m_summary.dailyBars.isEmpty(); }
  QList<kit::ChartBar> dailyBars() const { return m_summary.dailyBars; }
  int dailyLabelStride() const { return m_summary.dailyStride; }
  bool hasHourlyVisits() const { return m_summary.hasHourlyVisits; }
  QList<kit::ChartBar> hourlyBars() const { return m_summary.hourlyBars; }
  QVariantList hourMarks() const;

  // What the current full load depends on.
  QString loadKey() const;
  const std::set<QString>& expandedDomains() const { return m_expanded; }
  const std::set<QString>& loadingDomains() const { return m_loadingDomains; }
  const std::map<QString, std::vector<PageRow>>& domainPages() const { return m_domainPages; }

  // Every symbol name the view model hands to the views.
  static QStringList symbolNames();

  Q_INVOKABLE void selectTab(int tab);
  // A chip's raw value ("All", "Firefox"); the current one changes nothing.
  Q_INVOKABLE void selectBrowser(const QString& source);
  // Reloads only the visits, with the text as it stands.
  Q_INVOKABLE void submitSearch();
  Q_INVOKABLE void clearSearch();
  // Expands or collapses a domain's row; the first expansion fetches its pages.
  Q_INVOKABLE void toggleDomain(const QString& domainText);
  // Opens a visit's URL when it resolves to an http or https page.
  Q_INVOKABLE bool openUrl(const QString& text);
  // Shows the file a permission error names in the file manager.
  Q_INVOKABLE void openErrorFolder();

 Q_SIGNALS:
  void contextChanged();
  void tabChanged();
  void browserFilterChanged();
  void browserChipsChanged();
  void searchTextChanged();
  void loadingChanged();
  void errorChanged();
  void summaryChanged();
  void timelineStateChanged();

 private:
  struct ErrorState {
    QString message;
    bool isPermission = false;
    QString path;
  };

  std::unique_ptr<ScreenLoadRunner> makeRunner(std::string traceLabel);
  void resolveBrowserAvailability();
  // Runs a full load when the load key differs from the last one loaded.
  void loadKeyMayHaveChanged(bool force = false);
  void reloadIfResolved(bool force);
  // `refresh`: the application's data refresh, which keeps the screen as it
  // is (expanded rows, error panel, empty text) until its result arrives.
  void loadAll(bool refresh);
  void refreshExpandedDomains();
  void reloadVisits();
  // `keepShown`: the row keeps its pages on screen while new ones load.
  void loadPages(QString domain, bool keepShown = false);
  void rebuildDomainTable();
  void setLoading(bool loading);
  void clearError();
  template <typename T>
  void storeError(const LoadResult<T>& result);

  QPointer<ScreenContext> m_context;
  QThreadPool* m_pool = nullptr;

  WebHistoryTab m_tab = WebHistoryTab::timeline;
  BrowserSource m_browserFilter = BrowserSource::all;
  QString m_searchText;
  std::vector<BrowserSource> m_availableBrowsers{BrowserSource::all};
  bool m_hasResolvedAvailability = false;
  bool m_isLoading = true;
  bool m_hasLoadedOnce = false;
  std::optional<ErrorState> m_error;

  WebHistorySummary m_summary;
  VisitListModel* m_visits;
  DomainTableModel* m_domainRows;
  std::set<QString> m_expanded;
  std::set<QString> m_loadingDomains;
  std::map<QString, std::vector<PageRow>> m_domainPages;

  std::unique_ptr<ScreenLoadRunner> m_availabilityRunner;
  std::unique_ptr<ScreenLoadRunner> m_fullRunner;
  std::unique_ptr<ScreenLoadRunner> m_visitsRunner;
  // One lane per domain; emptied by every full load, which drops their results.
  std::map<QString, std::unique_ptr<ScreenLoadRunner>> m_pageRunners;

  QString m_loadedKey;
  // What the newest full load was asked for; a new token alone is a refresh.
  struct LoadScope {
    Instant start{};
    BrowserSource browser = BrowserSource::all;
    qint64 refreshToken = 0;
  };
  std::optional<LoadScope> m_lastScope;
  bool m_refreshing = false;
  // Shared by full loads and search reloads: the newest request sets the visits.
  quint64 m_visitsGeneration = 0;
  quint64 m_fullGeneration = 0;
  // After a live/demo switch the next availability answer always reloads.
  bool m_reloadAfterAvailability = false;
};

}  // namespace kelvra::web_history
