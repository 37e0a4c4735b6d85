// The web-history screen on a generated year: a Chromium History and a
// Firefox places.sqlite (their own schemas), 100,000 visits each over the
// last 365 days. Year range, all browsers.
//
//   ServiceComposite, ServicePart   the live service alone, and each browser's share
//   FirstOpen      screen start to content (availability, copies made, load, apply)
//   FirstOpenRunning  the same while both browsers run: each holds its
//                  history locked (exclusive locking mode), as browsers do
//   LaterLoad      a reload after a data refresh (the browsers' files
//                  unchanged: copies reused)
//   ExpandDomain   a domain's pages, asked for and shown
//   TabSwitch      a tab change and the next frame (software renderer)
//   ScrollTimeline one scroll step of the timeline and the next frame
//   ScrollDomains  the same over the domain table with every domain expanded
//   IdleFrame      a frame with nothing changed: the renderer's own share
//
// Not run by ctest: build web_history_ui_benchmark and run it.
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/global_filter_store.h"
#include "base/data_access.h"
#include "base/preferences.h"
#include "sql/database.h"
#include "tests/support/benchmark_size.h"
#include "tests/support/temp_dir.h"
#include "web_history/history_database_cache.h"
#include "web_history/sqlite_browsing_history_service.h"
#include "web_history/ui/web_history_ui_test_support.h"
#include "web_history/ui/web_history_view_model.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_WebHistoryPlugin)

namespace kelvra::web_history {
namespace {

namespace fs = std::filesystem;
using testing::waitUntil;

const int kVisitsPerBrowser = bench::sized(100000, 400);
const int kDomains = bench::sized(300, 12);
const int kPagesPerDomain = bench::sized(40, 3);
constexpr std::int64_t kChromiumEpochOffset = 11644473600LL;

QApplication& application() {
  static int argc = 1;
  static char name[] = "web_history_ui_benchmark";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt Quick's own statics are gone by the time a static
  // application would be, and its destructor would crash at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Busier domains first (roughly Zipf), pages likewise within a domain.
struct Page {
  std::string url;
  std::string title;
  std::string revHost;
};

std::vector<Page> makePages() {
  std::vector<Page> pages;
  for (int d = 0; d < kDomains; ++d) {
    const std::string host = "site" + std::to_string(d) + ".example";
    const std::string revHost(host.rbegin(), host.rend());
    for (int p = 0; p < kPagesPerDomain; ++p) {
      pages.push_back({"https://" + host + "/section/" + std::to_string(p) +
                           "?ref=" + std::to_string(d * 7 + p),
                       "Page " + std::to_string(p) + " of " + host, revHost + "."});
    }
  }
  return pages;
}

std::vector<std::pair<int, double>> makeVisits(double now, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<double> weights;
  for (int d = 0; d < kDomains; ++d) {
    for (int p = 0; p < kPagesPerDomain; ++p) weights.push_back(1.0 / (d + 1) / (p + 1));
  }
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  std::uniform_real_distribution<double> when(now - 365 * 86400.0, now - 60);
  std::vector<std::pair<int, double>> visits;
  visits.reserve(kVisitsPerBrowser);
  for (int i = 0; i < kVisitsPerBrowser; ++i) visits.emplace_back(pick(random), when(random));
  return visits;
}

void writeChromium(const fs::path& path, const std::vector<Page>& pages, double now) {
  fs::create_directories(path.parent_path());
  sql::OpenOptions options;
  options.mode = sql::OpenMode::ReadWriteCreate;
  auto db = sql::Database::open(path, options);
  db.execute("PRAGMA synchronous=OFF");
  db.execute(
      "CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);"
      "CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title "
      "LONGVARCHAR,visit_count INTEGER "
      "DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT "
      "NULL,hidden INTEGER "
      "DEFAULT 0 NOT NULL);"
      "CREATE TABLE visits(id INTEGER PRIMARY KEY AUTOINCREMENT,url INTEGER NOT NULL,visit_time "
      "INTEGER NOT "
      "NULL,from_visit INTEGER,external_referrer_url TEXT,transition INTEGER DEFAULT 0 NOT "
      "NULL,segment_id "
      "INTEGER,visit_duration INTEGER DEFAULT 0 NOT NULL,incremented_omnibox_typed_score BOOLEAN "
      "DEFAULT FALSE NOT "
      "NULL,opener_visit INTEGER,originator_cache_guid TEXT,originator_visit_id "
      "INTEGER,originator_from_visit "
      "INTEGER,originator_opener_visit INTEGER,is_known_to_sync BOOLEAN DEFAULT FALSE NOT NULL,"
      "consider_for_ntp_most_visited BOOLEAN DEFAULT FALSE NOT NULL,visited_link_id INTEGER "
      "DEFAULT 0 NOT "
      "NULL,app_id TEXT);"
      "CREATE INDEX visits_url_index ON visits (url);"
      "CREATE INDEX visits_from_index ON visits (from_visit);"
      "CREATE INDEX visits_time_index ON visits (visit_time);"
      "CREATE INDEX urls_url_index ON urls (url);"
      "INSERT INTO meta VALUES ('version', '69');");
  sql::Transaction transaction(db);
  auto url =
      db.prepare("INSERT INTO urls(id,url,title,visit_count,last_visit_time) VALUES (?,?,?,0,0)");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    url.bind(1, std::int64_t(i + 1)).bind(2, pages[i].url).bind(3, pages[i].title);
    url.step();
    url.reset();
  }
  auto visit = db.prepare("INSERT INTO visits(url,visit_time,visit_duration) VALUES (?,?,?)");
  for (const auto& [page, seconds] : makeVisits(now, 1)) {
    visit.bind(1, std::int64_t(page + 1))
        .bind(2, std::int64_t((seconds + double(kChromiumEpochOffset)) * 1e6))
        .bind(3, std::int64_t(30'000'000));
    visit.step();
    visit.reset();
  }
  transaction.commit();
}

void writeFirefox(const fs::path& root, const std::vector<Page>& pages, double now) {
  const fs::path profile = root / "bench.default-release";
  fs::create_directories(profile);
  std::ofstream(root / "profiles.ini") << "[Profile0]\nName=default-release\nIsRelative=1\n"
                                          "Path=bench.default-release\nDefault=1\n";
  sql::OpenOptions options;
  options.mode = sql::OpenMode::ReadWriteCreate;
  auto db = sql::Database::open(profile / "places.sqlite", options);
  db.execute("PRAGMA synchronous=OFF");
  db.execute(
      "CREATE TABLE moz_origins ( id INTEGER PRIMARY KEY, prefix TEXT NOT NULL, host TEXT NOT "
      "NULL, frecency "
      "INTEGER NOT NULL, recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, "
      "recalc_alt_frecency "
      "INTEGER NOT NULL DEFAULT 0, UNIQUE (prefix, host) );"
      "CREATE TABLE moz_places (   id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
      "rev_host LONGVARCHAR, "
      "visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 "
      "NOT NULL, frecency "
      "INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER , guid TEXT, foreign_count INTEGER "
      "DEFAULT 0 NOT NULL, "
      "url_hash INTEGER DEFAULT 0 NOT NULL , description TEXT, preview_image_url TEXT, site_name "
      "TEXT, origin_id "
      "INTEGER REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, "
      "alt_frecency INTEGER, "
      "recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE moz_historyvisits (  id INTEGER PRIMARY KEY, from_visit INTEGER, place_id "
      "INTEGER, visit_date "
      "INTEGER, visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, "
      "triggeringPlaceId INTEGER);"
      "CREATE INDEX moz_historyvisits_placedateindex ON moz_historyvisits (place_id, visit_date);"
      "CREATE INDEX moz_historyvisits_dateindex ON moz_historyvisits (visit_date);");
  sql::Transaction transaction(db);
  auto place =
      db.prepare("INSERT INTO moz_places(id,url,title,rev_host,hidden) VALUES (?,?,?,?,0)");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    place.bind(1, std::int64_t(i + 1))
        .bind(2, pages[i].url)
        .bind(3, pages[i].title)
        .bind(4, pages[i].revHost);
    place.step();
    place.reset();
  }
  auto visit =
      db.prepare("INSERT INTO moz_historyvisits(place_id,visit_date,visit_type) VALUES (?,?,1)");
  for (const auto& [page, seconds] : makeVisits(now, 2)) {
    visit.bind(1, std::int64_t(page + 1)).bind(2, std::int64_t(seconds * 1e6));
    visit.step();
    visit.reset();
  }
  transaction.commit();
}

// The generated browsers, a cache of their copies, the window's filter on
// the year, and the screen's context over the live service.
class YearOfHistory {
 public:
  YearOfHistory() {
    application();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const double now = Clock::system().secondsSince1970();
    const auto pages = makePages();
    writeChromium(chromiumHistory(), pages, now);
    writeFirefox(m_folder.path() / "firefox", pages, now);
    // Browsers that last wrote a minute ago: a refresh finds their files as
    // they were (a file written just before a copy is copied again).
    const auto aMinuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const auto& history : {chromiumHistory(), firefoxHistory()}) fs::last_write_time(history, aMinuteAgo);

    BrowserHistoryDatabaseCache::Options cacheOptions;
    cacheOptions.copiesRoot = m_folder.path() / "copies";
    m_cache = std::make_unique<BrowserHistoryDatabaseCache>(cacheOptions);
    m_preferences = std::make_shared<InMemoryPreferencesStore>();
    SQLiteBrowsingHistoryService::Dependencies dependencies;
    dependencies.settings = BrowserSettings(m_preferences);
    dependencies.locations = BrowserHistoryLocations{};
    dependencies.locations.chromiumHistoryCandidates[BrowserSource::chromium] = {chromiumHistory()};
    dependencies.locations.firefoxRoots = {m_folder.path() / "firefox"};
    dependencies.cache = m_cache.get();
    m_service = std::make_shared<SQLiteBrowsingHistoryService>(dependencies);

    m_filters = std::make_unique<GlobalFilterStore>(Clock::system(), LocalCalendar());
    // The granularity too: a refresh moves a following range to its
    // granularity's current period (the day's would be empty just after midnight).
    m_filters->setGranularity(QStringLiteral("year"));
    m_filters->jumpToCurrentPeriod(QStringLiteral("year"));
    ScreenContext::Dependencies screen;
    screen.currentEnvironment = [service = m_service] {
      ScreenEnvironment environment;
      environment.mode = AppMode::live;
      environment.browsingHistoryService = service;
      return environment;
    };
    screen.filter = m_filters.get();
    screen.preferences = m_preferences;
    m_context = std::make_unique<ScreenContext>(std::move(screen));
  }

  static YearOfHistory& shared() {
    static YearOfHistory year;
    return year;
  }

  ScreenContext* context() { return m_context.get(); }
  fs::path chromiumHistory() const { return m_folder.path() / "chromium" / "History"; }
  fs::path firefoxHistory() const { return m_folder.path() / "firefox" / "bench.default-release" / "places.sqlite"; }
  SQLiteBrowsingHistoryService& service() { return *m_service; }
  GlobalFilterStore& filters() { return *m_filters; }
  BrowserHistoryDatabaseCache& cache() { return *m_cache; }

  std::unique_ptr<WebHistoryViewModel> startScreen() {
    auto viewModel = std::make_unique<WebHistoryViewModel>();
    viewModel->setContext(m_context.get());
    settle(*viewModel);
    return viewModel;
  }

  void settle(const WebHistoryViewModel& viewModel) {
    if (!waitUntil([&] { return viewModel.hasLoadedOnce() && m_context->pendingWork() == 0; },
                   60000))
      throw std::runtime_error("the screen did not settle");
    if (viewModel.hasError()) throw std::runtime_error(viewModel.errorMessage().toStdString());
  }

 private:
  kelvra::testing::TempDir m_folder;
  std::unique_ptr<BrowserHistoryDatabaseCache> m_cache;
  std::shared_ptr<InMemoryPreferencesStore> m_preferences;
  std::shared_ptr<SQLiteBrowsingHistoryService> m_service;
  std::unique_ptr<GlobalFilterStore> m_filters;
  std::unique_ptr<ScreenContext> m_context;
};

void BM_FirstOpen(benchmark::State& state) {
  auto& year = YearOfHistory::shared();
  for (auto _ : state) {
    state.PauseTiming();
    year.cache().invalidate();
    state.ResumeTiming();
    auto viewModel = year.startScreen();
    benchmark::DoNotOptimize(viewModel->visits()->count());
    state.PauseTiming();
    viewModel.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Another connection holding a history file as a running browser does.
class RunningBrowser {
 public:
  explicit RunningBrowser(const fs::path& history)
      : m_db(sql::Database::open(history, {.mode = sql::OpenMode::ReadWrite})) {
    m_db.execute("PRAGMA locking_mode=EXCLUSIVE");
    m_db.execute("BEGIN EXCLUSIVE");
  }
  ~RunningBrowser() { m_db.execute("ROLLBACK"); }

 private:
  sql::Database m_db;
};

void BM_FirstOpenRunning(benchmark::State& state) {
  auto& year = YearOfHistory::shared();
  RunningBrowser chromium(year.chromiumHistory());
  RunningBrowser firefox(year.firefoxHistory());
  for (auto _ : state) {
    state.PauseTiming();
    year.cache().invalidate();
    state.ResumeTiming();
    auto viewModel = year.startScreen();
    benchmark::DoNotOptimize(viewModel->visits()->count());
    state.PauseTiming();
    viewModel.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstOpenRunning)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The service alone, on the calling thread: /1 with fresh copies, /0 reusing them.
void BM_ServiceComposite(benchmark::State& state) {
  auto& year = YearOfHistory::shared();
  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::webHistory), [&] {
    for (auto _ : state) {
      if (state.range(0)) year.cache().invalidate();
      auto composite = year.service().fetchCompositeHistory(
          BrowserSource::all, year.filters().start(), year.filters().end(), std::nullopt, 500, 50);
      benchmark::DoNotOptimize(composite);
    }
  });
}
BENCHMARK(BM_ServiceComposite)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One browser's share: /browser (0 Chromium, 1 Firefox) /part (0 visits,
// 1 top domains, 2 the whole composite, 3 one domain's page visits).
void BM_ServicePart(benchmark::State& state) {
  auto& year = YearOfHistory::shared();
  const auto browser = state.range(0) ? BrowserSource::firefox : BrowserSource::chromium;
  const auto start = year.filters().start();
  const auto end = year.filters().end();
  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::webHistory), [&] {
    for (auto _ : state) {
      switch (state.range(1)) {
        case 0:
          benchmark::DoNotOptimize(year.service().queryVisits(browser, start, end, "", 500));
          break;
        case 1:
          benchmark::DoNotOptimize(year.service().queryTopDomains(browser, start, end, 50));
          break;
        case 2:
          benchmark::DoNotOptimize(year.service().queryComposite(browser, start, end, "", 500, 50));
          break;
        case 3:
          benchmark::DoNotOptimize(
              year.service().queryPageVisits(browser, "site0.example", start, end));
          break;
      }
    }
  });
}
BENCHMARK(BM_ServicePart)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_LaterLoad(benchmark::State& state) {
  auto& year = YearOfHistory::shared();
  auto viewModel = year.startScreen();
  for (auto _ : state) {
    year.filters().incrementRefreshToken();
    year.settle(*viewModel);
  }
  // Labels rather than counters: CSV output needs one counter set in every case.
  state.SetLabel(std::to_string(viewModel->visits()->count()) + " visits, " +
                 viewModel->domainCount().toStdString() + " domains");
}
BENCHMARK(BM_LaterLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ExpandDomain(benchmark::State& state) {
  auto& year = YearOfHistory::shared();
  auto viewModel = year.startScreen();
  for (auto _ : state) {
    state.PauseTiming();
    year.filters().incrementRefreshToken();  // pages are fetched anew after a full load
    year.settle(*viewModel);
    if (viewModel->domainRows()->rows().empty()) {
      state.SkipWithError("no domains in the range");
      break;
    }
    const QString domain = viewModel->domainRows()->rows().front().domain;
    state.ResumeTiming();
    viewModel->toggleDomain(domain);
    if (!waitUntil([&] { return viewModel->domainPages().count(domain) > 0; }))
      state.SkipWithError("pages never arrived");
  }
}
BENCHMARK(BM_ExpandDomain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The screen in an offscreen window at the default window's content size.
class ShownScreen {
 public:
  ShownScreen() {
    auto& year = m_year;
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&m_engine);
    component.setData("import Kelvra.WebHistory\nWebHistoryView {}\n",
                      QUrl(QStringLiteral("bench.qml")));
    m_view.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("context"), QVariant::fromValue(year.context())}})));
    if (!m_view) throw std::runtime_error(component.errorString().toStdString());
    m_view->setParentItem(m_window.contentItem());
    m_view->setSize(QSizeF(1063, 708));
    m_window.resize(1063, 708);
    m_window.show();
    viewModel = m_view->property("viewModel").value<WebHistoryViewModel*>();
    year.settle(*viewModel);
    frame();
  }
  QImage frame() { return m_window.grabWindow(); }
  QQuickItem* list() const {
    return m_view->findChild<QQuickItem*>(QStringLiteral("webHistoryList"));
  }
  void scrollBy(double pixels) {
    QQuickItem* view = list();
    const double top = view->property("originY").toDouble();
    const double bottom = top + view->property("contentHeight").toDouble() - view->height();
    double next = view->property("contentY").toDouble() + pixels;
    if (next > bottom) next = top;
    view->setProperty("contentY", next);
  }

  WebHistoryViewModel* viewModel = nullptr;

 private:
  // First: the application the engine and window need.
  YearOfHistory& m_year = YearOfHistory::shared();
  QQmlEngine m_engine;
  QQuickWindow m_window;
  std::unique_ptr<QQuickItem> m_view;
};

void BM_IdleFrame(benchmark::State& state) {
  ShownScreen screen;
  for (auto _ : state) benchmark::DoNotOptimize(screen.frame());
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// /tab: switching to the timeline (0), top domains (1) or activity (2).
void BM_TabSwitch(benchmark::State& state) {
  ShownScreen screen;
  const int tab = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    screen.viewModel->selectTab((tab + 1) % 3);
    screen.frame();
    state.ResumeTiming();
    screen.viewModel->selectTab(tab);
    benchmark::DoNotOptimize(screen.frame());
  }
}
BENCHMARK(BM_TabSwitch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollTimeline(benchmark::State& state) {
  ShownScreen screen;
  for (auto _ : state) {
    screen.scrollBy(90);
    benchmark::DoNotOptimize(screen.frame());
  }
}
BENCHMARK(BM_ScrollTimeline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollDomains(benchmark::State& state) {
  ShownScreen screen;
  screen.viewModel->selectTab(WebHistoryViewModel::TopDomains);
  std::vector<QString> domains;
  for (const auto& row : screen.viewModel->domainRows()->rows()) domains.push_back(row.domain);
  for (const QString& domain : domains) screen.viewModel->toggleDomain(domain);
  if (!waitUntil([&] { return screen.viewModel->loadingDomains().empty(); }, 120000))
    state.SkipWithError("pages missing");
  state.SetLabel(std::to_string(screen.viewModel->domainRows()->count()) + " rows");
  for (auto _ : state) {
    screen.scrollBy(90);
    benchmark::DoNotOptimize(screen.frame());
  }
}
BENCHMARK(BM_ScrollDomains)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kelvra::web_history
