#include "web_history/ui/web_history_view_model.h"

#include <algorithm>
#include <stdexcept>

#include "base/data_access.h"
#include "web_history/browser_settings.h"
#include "web_history/browsing_history_error.h"

namespace kelvra::web_history {
namespace {

constexpr WebHistoryTab kTabs[] = {WebHistoryTab::timeline, WebHistoryTab::domains,
                                   WebHistoryTab::activity};

QString rawName(BrowserSource browser) {
  const std::string_view raw = rawValue(browser);
  return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

template <typename Number>
QVariantList variantList(const QList<Number>& values) {
  QVariantList list;
  list.reserve(values.size());
  for (const Number value : values) list.append(value);
  return list;
}

BrowsingHistoryServing& serviceOf(const ScreenEnvironment& environment) {
  if (!environment.browsingHistoryService)
    throw std::runtime_error("Browsing history is not available.");
  return *environment.browsingHistoryService;
}

std::optional<std::string> searchArgument(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text.toStdString();
}

struct Availability {
  std::vector<BrowserSource> browsers;
  AppMode mode = AppMode::demo;
};

struct FullLoad {
  std::vector<VisitRow> visits;
  WebHistorySummary summary;
};

}  // namespace

WebHistoryViewModel::WebHistoryViewModel(QObject* parent)
    : QObject(parent),
      m_visits(new VisitListModel(this)),
      m_domainRows(new DomainTableModel(this)) {}

WebHistoryViewModel::~WebHistoryViewModel() = default;

void WebHistoryViewModel::setContext(ScreenContext* context) {
  if (context == m_context) return;
  // A screen lives with one context; a second one would start a second screen.
  if (m_context) return;
  m_context = context;
  Q_EMIT contextChanged();
  if (!m_context) return;

  m_availabilityRunner = makeRunner("WebHistoryView.resolveBrowserAvailability");
  m_fullRunner = makeRunner("WebHistoryView.loadAll");
  m_visitsRunner = makeRunner("WebHistoryView.reloadVisits");

  if (const auto tab = tabFromPageName(m_context->initialPage())) selectTab(int(*tab));
  if (ScreenFilter* filter = m_context->filter()) {
    connect(filter, &ScreenFilter::rangeChanged, this, [this] { loadKeyMayHaveChanged(); });
    connect(filter, &ScreenFilter::refreshTokenChanged, this, [this] { loadKeyMayHaveChanged(); });
  }
  connect(m_context, &ScreenContext::environmentChanged, this, [this] {
    m_reloadAfterAvailability = true;
    resolveBrowserAvailability();
  });

  loadKeyMayHaveChanged();
  resolveBrowserAvailability();
}

std::unique_ptr<ScreenLoadRunner> WebHistoryViewModel::makeRunner(std::string traceLabel) {
  ScreenLoadRunner::Options options;
  options.scope = DataAccessScope::screen(NavigationDestination::webHistory);
  options.traceLabel = std::move(traceLabel);
  QPointer<ScreenContext> owner(m_context);
  options.environment = [owner] { return owner ? owner->environment() : ScreenEnvironment{}; };
  options.epoch = [owner] { return owner ? owner->environmentGeneration() : 0; };
  options.pendingWorkOwner = owner;
  options.pool = m_pool;
  return std::make_unique<ScreenLoadRunner>(std::move(options));
}

// ---- Loading ----------------------------------------------------------------

void WebHistoryViewModel::resolveBrowserAvailability() {
  m_availabilityRunner->request(
      "",
      [](const ScreenEnvironment& environment) {
        Availability availability;
        availability.mode = environment.mode;
        if (environment.browsingHistoryService)
          availability.browsers = environment.browsingHistoryService->availableBrowsers();
        return availability;
      },
      [this](LoadResult<Availability> result) {
        std::vector<BrowserSource> offered;
        AppMode mode = AppMode::live;
        if (result.ok()) {
          offered = std::move(result.value().browsers);
          mode = result.value().mode;
        }
        // Live: only the browsers switched on in the settings, unless that
        // leaves none (then every readable one).
        if (mode != AppMode::demo) {
          const BrowserSettings settings(m_context ? m_context->preferences() : nullptr);
          std::vector<BrowserSource> enabled = settings.filterEnabled(offered);
          if (!enabled.empty()) offered = std::move(enabled);
        }
        if (offered != m_availableBrowsers) {
          m_availableBrowsers = std::move(offered);
          Q_EMIT browserChipsChanged();
        }
        if (std::find(m_availableBrowsers.begin(), m_availableBrowsers.end(), m_browserFilter) ==
            m_availableBrowsers.end()) {
          m_browserFilter =
              m_availableBrowsers.empty() ? BrowserSource::all : m_availableBrowsers.front();
          Q_EMIT browserFilterChanged();
        }
        m_hasResolvedAvailability = true;
        const bool force = m_reloadAfterAvailability;
        m_reloadAfterAvailability = false;
        loadKeyMayHaveChanged(force);
      });
}

QString WebHistoryViewModel::loadKey() const {
  const ScreenFilter* filter = m_context ? m_context->filter() : nullptr;
  return webHistoryLoadKey(m_hasResolvedAvailability, filter ? filter->start() : Instant{},
                           filter ? filter->end() : Instant{}, m_browserFilter,
                           filter ? filter->refreshToken() : 0);
}

void WebHistoryViewModel::loadKeyMayHaveChanged(bool force) {
  const QString key = loadKey();
  if (!force && key == m_loadedKey) return;
  m_loadedKey = key;
  reloadIfResolved(force);
}

void WebHistoryViewModel::reloadIfResolved(bool force) {
  if (!m_hasResolvedAvailability) return;
  const ScreenFilter* filter = m_context->filter();
  const LoadScope scope{filter ? filter->start() : Instant{}, m_browserFilter,
                        filter ? filter->refreshToken() : 0};
  // The application's refresh alone (the same period start and browser, a
  // new token; a range that follows the clock ends later) keeps what is on
  // screen: rows stay expanded and their pages are fetched again. A load the
  // user is waiting for stays the one shown.
  const bool refresh = !force && m_lastScope && m_lastScope->start == scope.start &&
                       m_lastScope->browser == scope.browser &&
                       m_lastScope->refreshToken != scope.refreshToken &&
                       !(m_isLoading && !m_refreshing);
  m_lastScope = scope;
  if (refresh) {
    // Collapsed rows forget their pages and requests: the next expansion
    // asks anew (the expanded ones ask again once the full load is in).
    for (auto it = m_domainPages.begin(); it != m_domainPages.end();) {
      it = m_expanded.count(it->first) > 0 ? std::next(it) : m_domainPages.erase(it);
    }
    for (auto it = m_loadingDomains.begin(); it != m_loadingDomains.end();) {
      if (m_expanded.count(*it) > 0) {
        ++it;
        continue;
      }
      m_pageRunners.erase(*it);
      it = m_loadingDomains.erase(it);
    }
  } else {
    // A new period or browser: every row collapses, and no page list of the
    // old one may arrive later or keep a row loading.
    m_expanded.clear();
    m_domainPages.clear();
    m_loadingDomains.clear();
    m_pageRunners.clear();
    rebuildDomainTable();
  }
  loadAll(refresh);
}

void WebHistoryViewModel::loadAll(bool refresh) {
  m_refreshing = refresh;
  setLoading(true);
  // A refresh keeps the error panel until its own result replaces it.
  if (!refresh) clearError();
  const ScreenFilter* filter = m_context->filter();
  const Instant start = filter ? filter->start() : Instant{};
  const Instant end = filter ? filter->end() : Instant{};
  const BrowserSource browser = m_browserFilter;
  const std::optional<std::string> search = searchArgument(m_searchText);
  const quint64 visitsGeneration = ++m_visitsGeneration;
  m_fullGeneration = m_fullRunner->request(
      "",
      [browser, start, end, search](const ScreenEnvironment& environment) {
        const BrowsingHistoryComposite composite =
            serviceOf(environment)
                .fetchCompositeHistory(browser, start, end, search, kVisitLimit, kDomainLimit);
        return FullLoad{makeVisitRows(composite.visits), makeSummary(composite)};
      },
      [this, visitsGeneration, refresh](LoadResult<FullLoad> result) {
        // The runner hands over only the newest full load's result.
        if (result.ok()) {
          clearError();
          // A search reload asked for after this load keeps its visits.
          if (visitsGeneration == m_visitsGeneration)
            m_visits->setRows(std::move(result.value().visits));
          m_summary = std::move(result.value().summary);
          if (refresh) refreshExpandedDomains();
          rebuildDomainTable();
          Q_EMIT summaryChanged();
        } else {
          storeError(result);
          // Page requests of the rows kept were dropped with the old load.
          if (refresh) refreshExpandedDomains();
        }
        m_hasLoadedOnce = true;
        m_refreshing = false;
        setLoading(false);
      });
}

void WebHistoryViewModel::refreshExpandedDomains() {
  std::set<QString> listed;
  for (const auto& entry : m_summary.domains) listed.insert(entry.domain);
  for (auto it = m_expanded.begin(); it != m_expanded.end();) {
    if (listed.count(*it) == 0) {
      // Gone from the top domains: nothing to show it under.
      m_domainPages.erase(*it);
      m_loadingDomains.erase(*it);
      m_pageRunners.erase(*it);
      it = m_expanded.erase(it);
    } else {
      // Its rows stay until the new pages arrive.
      const QString domain = *it++;
      loadPages(domain, m_domainPages.count(domain) > 0);
    }
  }
}

void WebHistoryViewModel::reloadVisits() {
  if (!m_context) return;
  clearError();
  const ScreenFilter* filter = m_context->filter();
  const Instant start = filter ? filter->start() : Instant{};
  const Instant end = filter ? filter->end() : Instant{};
  const BrowserSource browser = m_browserFilter;
  const std::optional<std::string> search = searchArgument(m_searchText);
  const quint64 visitsGeneration = ++m_visitsGeneration;
  m_visitsRunner->request(
      "",
      [browser, start, end, search](const ScreenEnvironment& environment) {
        return makeVisitRows(
            serviceOf(environment).fetchVisits(browser, start, end, search, kVisitLimit));
      },
      [this, visitsGeneration](LoadResult<std::vector<VisitRow>> result) {
        // A full load asked for later decides the visits and the error.
        if (visitsGeneration != m_visitsGeneration) return;
        if (result.ok()) {
          m_visits->setRows(std::move(result.value()));
          Q_EMIT timelineStateChanged();
        } else {
          storeError(result);
        }
      });
}

void WebHistoryViewModel::loadPages(QString domain, bool keepShown) {
  if (!keepShown) {
    m_loadingDomains.insert(domain);
    rebuildDomainTable();
  }
  const ScreenFilter* filter = m_context->filter();
  const Instant start = filter ? filter->start() : Instant{};
  const Instant end = filter ? filter->end() : Instant{};
  const BrowserSource browser = m_browserFilter;
  auto& runner = m_pageRunners[domain];
  if (!runner) runner = makeRunner("WebHistoryView.loadPages");
  const quint64 fullGeneration = m_fullGeneration;
  runner->request(
      "",
      [domain = domain.toStdString(), browser, start, end](const ScreenEnvironment& environment) {
        return makePageRows(
            serviceOf(environment).fetchPagesForDomain(domain, browser, start, end, kPageLimit));
      },
      [this, domain, fullGeneration, keepShown](LoadResult<std::vector<PageRow>> result) {
        // Asked for before the newest full load: another period or browser.
        if (fullGeneration != m_fullGeneration) return;
        // A failure reads like a domain without pages, until the next full
        // load; a refresh that fails keeps the pages shown.
        if (result.ok()) {
          m_domainPages[domain] = std::move(result.value());
        } else if (!keepShown) {
          m_domainPages[domain] = {};
        }
        m_loadingDomains.erase(domain);
        rebuildDomainTable();
      });
}

void WebHistoryViewModel::rebuildDomainTable() {
  m_domainRows->setRows(
      makeDomainTableRows(m_summary.domains, m_expanded, m_loadingDomains, m_domainPages));
}

void WebHistoryViewModel::setLoading(bool loading) {
  // hasLoadedOnce and the timeline's empty state follow with it.
  m_isLoading = loading;
  Q_EMIT loadingChanged();
  Q_EMIT timelineStateChanged();
}

void WebHistoryViewModel::clearError() {
  if (!m_error) return;
  m_error.reset();
  Q_EMIT errorChanged();
}

template <typename T>
void WebHistoryViewModel::storeError(const LoadResult<T>& result) {
  ErrorState error;
  error.message = QString::fromStdString(result.errorMessage());
  if (const auto history = result.template errorAs<BrowsingHistoryError>();
      history && history->kind() == BrowsingHistoryError::Kind::permissionDenied) {
    error.isPermission = true;
    error.path = QString::fromStdString(history->subject());
  }
  m_error = std::move(error);
  Q_EMIT errorChanged();
}

// ---- Choices ----------------------------------------------------------------

QList<WebHistoryTabItem> WebHistoryViewModel::tabs() const {
  QList<WebHistoryTabItem> list;
  for (const auto tab : kTabs) list.append({int(tab), tabTitle(tab), tabSymbol(tab)});
  return list;
}

void WebHistoryViewModel::selectTab(int tab) {
  if (tab < 0 || tab >= kWebHistoryTabCount || tab == int(m_tab)) return;
  m_tab = WebHistoryTab(tab);
  Q_EMIT tabChanged();
}

QString WebHistoryViewModel::browserFilterName() const {
  return rawName(m_browserFilter);
}

QList<BrowserChip> WebHistoryViewModel::browserChips() const {
  QList<BrowserChip> chips;
  for (const BrowserSource browser : m_availableBrowsers)
    chips.append({rawName(browser), QString::fromStdString(displayName(browser)), browserSymbol(browser)});
  return chips;
}

void WebHistoryViewModel::selectBrowser(const QString& source) {
  const auto browser = browserSourceFromRawValue(source.toStdString());
  if (!browser || *browser == m_browserFilter) return;
  m_browserFilter = *browser;
  Q_EMIT browserFilterChanged();
  loadKeyMayHaveChanged();
}

void WebHistoryViewModel::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  Q_EMIT searchTextChanged();
}

void WebHistoryViewModel::submitSearch() {
  reloadVisits();
}

void WebHistoryViewModel::clearSearch() {
  setSearchText(QString());
  reloadVisits();
}

void WebHistoryViewModel::toggleDomain(const QString& domainText) {
  // A copy: the text may live in the rows this call replaces.
  const QString domain = domainText;
  if (m_expanded.erase(domain) > 0) {
    rebuildDomainTable();
    return;
  }
  m_expanded.insert(domain);
  // A stored list (even an empty one) shows at once; a request still
  // running will fill the row when it ends.
  if (m_domainPages.count(domain) > 0 || m_loadingDomains.count(domain) > 0) {
    rebuildDomainTable();
    return;
  }
  loadPages(domain);
}

bool WebHistoryViewModel::openUrl(const QString& text) {
  const std::optional<QUrl> url = resolvedUrl(text);
  if (!url || !m_context || !m_context->urlOpener()) return false;
  return m_context->urlOpener()->open(*url) == platform::UrlOpenResult::opened;
}

void WebHistoryViewModel::openErrorFolder() {
  if (!m_context || !m_error || !m_error->isPermission || m_error->path.isEmpty()) return;
  m_context->revealFile(m_error->path);
}

// ---- Series -----------------------------------------------------------------

QVariantList WebHistoryViewModel::hourMarks() const {
  return variantList(web_history::hourMarks());
}

QStringList WebHistoryViewModel::symbolNames() {
  return webHistorySymbolNames();
}

}  // namespace kelvra::web_history
