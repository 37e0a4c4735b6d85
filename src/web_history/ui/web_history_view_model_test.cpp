#include "web_history/ui/web_history_view_model.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <atomic>

#include "app/global_filter_store.h"
#include "base/clock.h"
#include "base/preferences.h"
#include "platform/desktop/fake/fake_file_revealer.h"
#include "platform/desktop/fake/fake_url_opener.h"
#include "web_history/browsing_history_error.h"
#include "web_history/sqlite_browsing_history_service.h"
#include "web_history/ui/web_history_ui_test_support.h"
#include "web_history/web_history_test_support.h"

namespace kelvra::web_history {
namespace {

using testing::FakeBrowsingHistoryService;
using testing::Gate;
using testing::waitUntil;
using Kind = FakeBrowsingHistoryService::Kind;
using B = BrowserSource;

BrowsingVisit visit(const std::string& id, double secondsAfter = 0) {
  BrowsingVisit v;
  v.id = id;
  v.url = "https://" + id + ".example/";
  v.title = id;
  v.domain = id + ".example";
  v.visitTime = timePointFromSeconds(1779000000 + secondsAfter);
  v.browser = B::chrome;
  return v;
}

// A composite whose visits and top domain carry `tag`.
BrowsingHistoryComposite compositeTagged(const std::string& tag, std::int64_t visits = 1) {
  BrowsingHistoryComposite composite;
  composite.visits = {visit(tag)};
  DomainSummary domain;
  domain.domain = tag + ".example";
  domain.visitCount = visits;
  composite.topDomains = {domain};
  composite.dailyCounts = {{makeUuid(), timePointFromSeconds(1779000000), visits}};
  composite.hourlyCounts = {{15, visits}};
  return composite;
}

class WebHistoryViewModelTest : public ::testing::Test {
 protected:
  WebHistoryViewModelTest() : calendar(std::string("UTC")) {
    clock.set(timePointFromSeconds(1779000000));
    filters = std::make_unique<GlobalFilterStore>(clock, calendar);
    preferences = std::make_shared<InMemoryPreferencesStore>();
    service = std::make_shared<FakeBrowsingHistoryService>();
    service->setComposite(
        [](const FakeBrowsingHistoryService::Call&) { return compositeTagged("first", 3); });
    pool.setMaxThreadCount(4);

    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] {
      ScreenEnvironment environment;
      environment.mode = mode;
      environment.browsingHistoryService = service;
      return environment;
    };
    dependencies.filter = filters.get();
    dependencies.preferences = preferences;
    dependencies.urlOpener = opener;
    dependencies.fileRevealer = revealer;
    context = std::make_unique<ScreenContext>(std::move(dependencies));
  }
  ~WebHistoryViewModelTest() override {
    viewModel.reset();
    pool.waitForDone();
  }

  // A started screen whose first full load has been applied.
  void start() {
    viewModel = std::make_unique<WebHistoryViewModel>();
    viewModel->setThreadPool(&pool);
    viewModel->setContext(context.get());
    ASSERT_TRUE(
        waitUntil([&] { return viewModel->hasLoadedOnce() && context->pendingWork() == 0; }));
  }
  void settle() {
    ASSERT_TRUE(waitUntil([&] { return context->pendingWork() == 0; }));
  }
  QString firstVisitId() const {
    return viewModel->visits()->count() ? viewModel->visits()->rows().front().id : QString();
  }

  LocalCalendar calendar;
  ManualClock clock;
  std::unique_ptr<GlobalFilterStore> filters;
  std::shared_ptr<InMemoryPreferencesStore> preferences;
  std::shared_ptr<FakeBrowsingHistoryService> service;
  std::shared_ptr<platform::FakeUrlOpener> opener = std::make_shared<platform::FakeUrlOpener>();
  std::shared_ptr<platform::FakeFileRevealer> revealer =
      std::make_shared<platform::FakeFileRevealer>();
  AppMode mode = AppMode::live;
  QThreadPool pool;
  std::unique_ptr<ScreenContext> context;
  std::unique_ptr<WebHistoryViewModel> viewModel;
};

TEST_F(WebHistoryViewModelTest, ShowsTheSkeletonUntilOneFullLoadAfterAvailability) {
  Gate availability;
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::available) availability.wait();
  });
  viewModel = std::make_unique<WebHistoryViewModel>();
  viewModel->setThreadPool(&pool);
  viewModel->setContext(context.get());
  EXPECT_TRUE(viewModel->showsSkeleton());
  EXPECT_TRUE(viewModel->isLoading());
  EXPECT_EQ(context->pendingWork(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(service->count(Kind::composite), 0u);  // nothing loads before the browsers are known

  availability.open();
  ASSERT_TRUE(waitUntil([&] { return viewModel->hasLoadedOnce(); }));
  settle();
  EXPECT_FALSE(viewModel->showsSkeleton());
  EXPECT_FALSE(viewModel->isLoading());
  EXPECT_TRUE(viewModel->hasResolvedBrowserAvailability());
  ASSERT_EQ(service->count(Kind::composite), 1u);
  const auto load = service->calls(Kind::composite).front();
  EXPECT_EQ(load.browser, B::all);
  EXPECT_EQ(load.start, filters->start());
  EXPECT_EQ(load.end, filters->end());
  EXPECT_EQ(load.limit, 500);
  EXPECT_FALSE(load.search);
  EXPECT_EQ(viewModel->totalVisits(), QStringLiteral("3"));
  EXPECT_EQ(viewModel->peakHour(), QStringLiteral("3PM"));
  EXPECT_EQ(firstVisitId(), QStringLiteral("first"));
  EXPECT_EQ(viewModel->tab(), WebHistoryTab::timeline);
  EXPECT_EQ(viewModel->searchText(), QString());
}

TEST_F(WebHistoryViewModelTest, OffersTheBrowsersByModeAndSwitches) {
  struct Case {
    const char* name;
    AppMode mode;
    std::vector<B> available;
    std::vector<std::string> switchedOff;
    std::vector<B> offered;
    B filter;
  };
  const Case cases[] = {
      {"demo list without All",
       AppMode::demo,
       {B::safari, B::chrome, B::arc},
       {},
       {B::safari, B::chrome, B::arc},
       B::safari},
      {"demo ignores switches",
       AppMode::demo,
       {B::safari, B::chrome},
       {"safari"},
       {B::safari, B::chrome},
       B::safari},
      {"one readable browser", AppMode::live, {B::firefox}, {}, {B::firefox}, B::firefox},
      {"one left switched on",
       AppMode::live,
       {B::all, B::chrome, B::firefox},
       {"firefox"},
       {B::chrome},
       B::chrome},
      {"all switched off",
       AppMode::live,
       {B::all, B::chrome, B::firefox},
       {"chrome", "firefox"},
       {B::all, B::chrome, B::firefox},
       B::all},
      {"nothing readable", AppMode::live, {}, {}, {}, B::all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mode = c.mode;
    service = std::make_shared<FakeBrowsingHistoryService>();
    service->setBrowsers(c.available);
    preferences = std::make_shared<InMemoryPreferencesStore>();
    for (const auto& name : c.switchedOff)
      preferences->setBool("browser." + name + ".enabled", false);
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] {
      ScreenEnvironment environment;
      environment.mode = mode;
      environment.browsingHistoryService = service;
      return environment;
    };
    dependencies.filter = filters.get();
    dependencies.preferences = preferences;
    context = std::make_unique<ScreenContext>(std::move(dependencies));
    start();
    EXPECT_EQ(viewModel->availableBrowsers(), c.offered);
    EXPECT_EQ(viewModel->browserFilter(), c.filter);
    EXPECT_EQ(viewModel->browserChips().size(), qsizetype(c.offered.size()));
    // Loading runs once, for the browser the filter settled on.
    ASSERT_EQ(service->count(Kind::composite), 1u);
    EXPECT_EQ(service->calls(Kind::composite).front().browser, c.filter);
  }
}

TEST_F(WebHistoryViewModelTest, SearchReloadsOnlyVisitsAndChipsAndTokensReloadEverything) {
  start();
  ASSERT_EQ(service->count(Kind::composite), 1u);
  service->setVisits([](const FakeBrowsingHistoryService::Call&) {
    return std::vector<BrowsingVisit>{visit("found")};
  });

  viewModel->setSearchText(QStringLiteral("news"));
  QCoreApplication::processEvents();
  EXPECT_EQ(service->calls().size(), 2u);  // typing asks for nothing

  viewModel->submitSearch();
  settle();
  ASSERT_EQ(service->count(Kind::visits), 1u);
  EXPECT_EQ(service->calls(Kind::visits).front().search, std::optional<std::string>("news"));
  EXPECT_EQ(service->calls(Kind::visits).front().limit, 500);
  EXPECT_EQ(firstVisitId(), QStringLiteral("found"));
  EXPECT_EQ(viewModel->totalVisits(), QStringLiteral("3"));  // tiles keep the full load's figures
  EXPECT_EQ(service->count(Kind::composite), 1u);

  viewModel->clearSearch();
  settle();
  EXPECT_EQ(viewModel->searchText(), QString());
  ASSERT_EQ(service->count(Kind::visits), 2u);
  EXPECT_FALSE(service->calls(Kind::visits).back().search);

  // Expanded rows collapse when another browser is chosen; the same one changes nothing.
  viewModel->toggleDomain(QStringLiteral("first.example"));
  settle();
  viewModel->selectBrowser(QStringLiteral("All"));
  viewModel->selectBrowser(QStringLiteral("Nonsense"));
  QCoreApplication::processEvents();
  EXPECT_EQ(service->count(Kind::composite), 1u);
  EXPECT_EQ(viewModel->expandedDomains().size(), 1u);

  viewModel->setSearchText(QStringLiteral("kept"));
  viewModel->selectBrowser(QStringLiteral("Firefox"));
  EXPECT_TRUE(viewModel->expandedDomains().empty());
  EXPECT_TRUE(viewModel->domainPages().empty());
  EXPECT_TRUE(viewModel->isLoading());
  EXPECT_FALSE(viewModel->showsSkeleton());  // a reload keeps what is on screen
  settle();
  ASSERT_EQ(service->count(Kind::composite), 2u);
  EXPECT_EQ(service->calls(Kind::composite).back().browser, B::firefox);
  EXPECT_EQ(service->calls(Kind::composite).back().search, std::optional<std::string>("kept"));

  // The application's refresh alone reloads everything; so does a new period.
  filters->incrementRefreshToken();
  settle();
  EXPECT_EQ(service->count(Kind::composite), 3u);
  filters->goToPreviousPeriod();
  settle();
  ASSERT_EQ(service->count(Kind::composite), 4u);
  EXPECT_EQ(service->calls(Kind::composite).back().start, filters->start());
  // Tabs ask for nothing.
  viewModel->selectTab(WebHistoryViewModel::Activity);
  EXPECT_EQ(viewModel->tab(), WebHistoryTab::activity);
  EXPECT_EQ(service->calls().size(), 8u);
}

TEST_F(WebHistoryViewModelTest, AFailureKeepsWhatIsShownAndAPermissionErrorNamesTheFile) {
  start();
  const std::string profile =
      "/home/u/snap/firefox/common/.mozilla/firefox/x.default/places.sqlite";
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::composite) throw BrowsingHistoryError::permissionDenied(profile);
  });
  filters->incrementRefreshToken();
  settle();
  EXPECT_TRUE(viewModel->hasError());
  EXPECT_TRUE(viewModel->errorIsPermission());
  EXPECT_EQ(viewModel->errorPath(), QString::fromStdString(profile));
  EXPECT_EQ(viewModel->errorMessage(),
            QString::fromStdString(BrowsingHistoryError::permissionDenied(profile).description()));
  EXPECT_FALSE(viewModel->showsSkeleton());
  EXPECT_FALSE(viewModel->isLoading());
  EXPECT_EQ(firstVisitId(), QStringLiteral("first"));
  EXPECT_EQ(viewModel->totalVisits(), QStringLiteral("3"));

  viewModel->openErrorFolder();
  ASSERT_EQ(revealer->requests.size(), 1u);
  EXPECT_EQ(revealer->requests.front(), QStringList{QString::fromStdString(profile)});

  // Any other error is text only; the next request clears the panel first.
  service->setHook([](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::visits)
      throw BrowsingHistoryError::sqlite("Chrome", "database disk image is malformed");
  });
  viewModel->submitSearch();
  EXPECT_FALSE(viewModel->hasError());
  settle();
  EXPECT_TRUE(viewModel->hasError());
  EXPECT_FALSE(viewModel->errorIsPermission());
  EXPECT_EQ(viewModel->errorMessage(),
            QStringLiteral("SQLite error (Chrome): database disk image is malformed"));
  viewModel->openErrorFolder();
  EXPECT_EQ(revealer->requests.size(), 1u);
}

TEST_F(WebHistoryViewModelTest, OnlyTheNewestFullLoadAndTheNewestVisitsRequestLand) {
  start();
  // Two full loads: the first is held and finishes after the second was asked for.
  Gate held;
  int compositeCalls = 0;
  service->setComposite([&](const FakeBrowsingHistoryService::Call&) {
    return ++compositeCalls == 1 ? compositeTagged("older", 5) : compositeTagged("newer", 7);
  });
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::composite && service->count(Kind::composite) == 2) held.wait();
  });
  filters->incrementRefreshToken();
  ASSERT_TRUE(waitUntil([&] { return service->count(Kind::composite) == 2; }));
  filters->incrementRefreshToken();
  held.open();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isLoading(); }));
  settle();
  EXPECT_EQ(firstVisitId(), QStringLiteral("newer"));
  EXPECT_EQ(viewModel->totalVisits(), QStringLiteral("7"));

  // A full load held past a search reload asked for after it: the reload's
  // visits stay, the full load's figures arrive.
  Gate fullHeld;
  service->setComposite(
      [](const FakeBrowsingHistoryService::Call&) { return compositeTagged("full", 9); });
  service->setVisits([](const FakeBrowsingHistoryService::Call&) {
    return std::vector<BrowsingVisit>{visit("search")};
  });
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::composite) fullHeld.wait();
  });
  filters->incrementRefreshToken();
  viewModel->setSearchText(QStringLiteral("s"));
  viewModel->submitSearch();
  ASSERT_TRUE(waitUntil([&] { return firstVisitId() == QStringLiteral("search"); }));
  EXPECT_TRUE(viewModel->isLoading());
  fullHeld.open();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isLoading(); }));
  settle();
  EXPECT_EQ(firstVisitId(), QStringLiteral("search"));
  EXPECT_EQ(viewModel->totalVisits(), QStringLiteral("9"));

  // The other way round: a search reload held past a later full load is dropped.
  Gate searchHeld;
  service->setComposite(
      [](const FakeBrowsingHistoryService::Call&) { return compositeTagged("latest", 2); });
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::visits) {
      searchHeld.wait();
      throw BrowsingHistoryError::sqlite("Chrome", "late failure");
    }
  });
  viewModel->submitSearch();
  ASSERT_TRUE(waitUntil([&] { return service->count(Kind::visits) == 2; }));
  filters->incrementRefreshToken();
  ASSERT_TRUE(waitUntil([&] { return firstVisitId() == QStringLiteral("latest"); }));
  searchHeld.open();
  settle();
  EXPECT_EQ(firstVisitId(), QStringLiteral("latest"));
  EXPECT_FALSE(viewModel->hasError());
}

TEST_F(WebHistoryViewModelTest, PagesLoadOnceAndALateListOfAnOldPeriodIsDropped) {
  start();
  const QString domain = QStringLiteral("first.example");
  Gate held;
  service->setPages([](const FakeBrowsingHistoryService::Call&) {
    PageSummary page;
    page.path = "/a";
    page.visitCount = 1;
    return std::vector<PageSummary>{page};
  });
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::pages) held.wait();
  });

  viewModel->toggleDomain(domain);
  EXPECT_EQ(viewModel->loadingDomains(), std::set<QString>{domain});
  EXPECT_EQ(
      viewModel->domainRows()->data(viewModel->domainRows()->index(1), DomainTableModel::KindRole),
      QStringLiteral("pagesLoading"));
  // Collapsing and expanding while the request runs asks for nothing more.
  viewModel->toggleDomain(domain);
  viewModel->toggleDomain(domain);
  ASSERT_TRUE(waitUntil([&] { return service->count(Kind::pages) == 1; }));
  const auto request = service->calls(Kind::pages).front();
  EXPECT_EQ(request.domain, "first.example");
  EXPECT_EQ(request.browser, B::all);
  EXPECT_EQ(request.limit, 50);

  // A full load of another period now: the held list belongs to the old one.
  filters->goToPreviousPeriod();
  EXPECT_TRUE(viewModel->loadingDomains().empty());
  EXPECT_TRUE(viewModel->expandedDomains().empty());
  held.open();
  settle();
  EXPECT_TRUE(viewModel->domainPages().empty());
  EXPECT_TRUE(viewModel->loadingDomains().empty());
  EXPECT_EQ(viewModel->domainRows()->count(), 1);

  // Expanding again asks anew and shows the pages; a failure reads as no pages, once.
  service->setHook({});
  viewModel->toggleDomain(domain);
  settle();
  EXPECT_EQ(service->count(Kind::pages), 2u);
  EXPECT_EQ(viewModel->domainRows()->count(), 3);  // domain, pages header, one page
  viewModel->toggleDomain(domain);
  viewModel->toggleDomain(domain);
  EXPECT_EQ(service->count(Kind::pages), 2u);

  service->setHook([](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::pages) throw BrowsingHistoryError::sqlite("Chrome", "locked");
  });
  filters->goToNextPeriod();
  settle();
  viewModel->toggleDomain(domain);
  settle();
  EXPECT_EQ(
      viewModel->domainRows()->data(viewModel->domainRows()->index(1), DomainTableModel::KindRole),
      QStringLiteral("noPages"));
  EXPECT_FALSE(viewModel->hasError());
  viewModel->toggleDomain(domain);
  viewModel->toggleDomain(domain);
  EXPECT_EQ(service->count(Kind::pages), 3u);
}

TEST_F(WebHistoryViewModelTest, OpensOnlyWebPagesThroughTheOpener) {
  start();
  EXPECT_TRUE(viewModel->openUrl(QStringLiteral(" news.site.org/story ")));
  EXPECT_TRUE(viewModel->openUrl(QStringLiteral("HTTP://Example.com/a")));
  for (const char* refused :
       {"ftp://x.org/a", "javascript:alert(1)", "file:///etc/passwd", "https:///x", "  "})
    EXPECT_FALSE(viewModel->openUrl(QString::fromUtf8(refused))) << refused;
  ASSERT_EQ(opener->requests.size(), 2u);
  EXPECT_EQ(opener->opened.at(0), QUrl(QStringLiteral("https://news.site.org/story")));
  EXPECT_EQ(opener->opened.at(1), QUrl(QStringLiteral("http://example.com/a")));
}

TEST_F(WebHistoryViewModelTest, FooterAtTheVisitLimitAndEmptyStateOnlyWhenSettled) {
  for (const std::size_t count : {std::size_t(499), std::size_t(500)}) {
    service->setComposite([count](const FakeBrowsingHistoryService::Call&) {
      BrowsingHistoryComposite composite;
      for (std::size_t i = 0; i < count; ++i)
        composite.visits.push_back(visit(std::to_string(i), -double(i)));
      return composite;
    });
    start();
    EXPECT_EQ(viewModel->showsTimelineFooter(), count == 500) << count;
    EXPECT_FALSE(viewModel->showsTimelineEmpty());
  }
  service->setComposite(
      [](const FakeBrowsingHistoryService::Call&) { return BrowsingHistoryComposite{}; });
  Gate held;
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::composite) held.wait();
  });
  viewModel = std::make_unique<WebHistoryViewModel>();
  viewModel->setThreadPool(&pool);
  viewModel->setContext(context.get());
  EXPECT_FALSE(viewModel->showsTimelineEmpty());  // loading: the header, not the empty text
  held.open();
  ASSERT_TRUE(waitUntil([&] { return viewModel->hasLoadedOnce(); }));
  EXPECT_TRUE(viewModel->showsTimelineEmpty());
  EXPECT_EQ(viewModel->peakHour(), QStringLiteral("\u2014"));
  EXPECT_FALSE(viewModel->hasDomains());
  settle();

  // The application's refresh leaves the empty text where it is while it loads.
  Gate refreshHeld;
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::composite) refreshHeld.wait();
  });
  filters->incrementRefreshToken();
  EXPECT_TRUE(viewModel->isLoading());
  EXPECT_TRUE(viewModel->showsTimelineEmpty());
  refreshHeld.open();
  settle();
  EXPECT_TRUE(viewModel->showsTimelineEmpty());
}

// The application's refresh (a new token, the range's end moved to now)
// keeps the screen as it is: rows stay expanded with their pages until new
// ones arrive, an error stays until the refresh's own result, and no row
// goes back to loading.
TEST_F(WebHistoryViewModelTest, ARefreshKeepsTheScreenAsItIsUntilItsResult) {
  const auto composite = [](std::vector<std::string> domains, const std::string& newest) {
    BrowsingHistoryComposite answer;
    answer.visits = {visit(newest, 60), visit("first")};
    for (const auto& name : domains) {
      DomainSummary domain;
      domain.domain = name;
      domain.visitCount = 2;
      answer.topDomains.push_back(domain);
    }
    return answer;
  };
  service->setComposite([&](const FakeBrowsingHistoryService::Call&) {
    return composite({"a.example", "b.example", "c.example"}, "second");
  });
  // Page loads of several rows run on pool threads at once.
  std::atomic<int> pageAnswers{0};
  service->setPages([&](const FakeBrowsingHistoryService::Call&) {
    PageSummary page;
    page.path = "/answer" + std::to_string(++pageAnswers);
    page.visitCount = 1;
    return std::vector<PageSummary>{page};
  });
  start();
  const QString a = QStringLiteral("a.example"), b = QStringLiteral("b.example"),
                c = QStringLiteral("c.example");
  for (const QString& domain : {a, b, c}) viewModel->toggleDomain(domain);
  settle();
  viewModel->toggleDomain(c);  // collapsed, its pages stored
  viewModel->selectTab(WebHistoryViewModel::TopDomains);
  ASSERT_EQ(viewModel->domainPages().size(), 3u);

  // A refresh whose full load fails: the error shows, the rows stay.
  service->setHook([](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::composite) throw BrowsingHistoryError::sqlite("Chrome", "locked");
  });
  filters->incrementRefreshToken();
  settle();
  ASSERT_TRUE(viewModel->hasError());
  EXPECT_EQ(viewModel->expandedDomains(), (std::set<QString>{a, b}));

  // The next refresh is held: nothing on screen changes meanwhile.
  Gate fullHeld, pagesHeld;
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == Kind::composite) fullHeld.wait();
    if (call.kind == Kind::pages) pagesHeld.wait();
  });
  service->setComposite([&](const FakeBrowsingHistoryService::Call&) {
    return composite({"a.example", "c.example"}, "third");  // b left the list
  });
  const int rowsBefore = viewModel->domainRows()->count();
  clock.advanceSeconds(300);
  filters->incrementRefreshToken();
  EXPECT_TRUE(viewModel->isLoading());
  EXPECT_FALSE(viewModel->showsSkeleton());
  EXPECT_TRUE(viewModel->hasError());
  EXPECT_EQ(viewModel->domainRows()->count(), rowsBefore);
  EXPECT_EQ(viewModel->tab(), WebHistoryTab::domains);
  ASSERT_TRUE(waitUntil([&] { return service->count(Kind::composite) == 3u; }));
  fullHeld.open();
  // The full load is in: b collapsed, a keeps its old page while asking again.
  ASSERT_TRUE(waitUntil([&] { return firstVisitId() == QStringLiteral("third"); }));
  EXPECT_FALSE(viewModel->hasError());
  EXPECT_EQ(viewModel->expandedDomains(), std::set<QString>{a});
  EXPECT_TRUE(viewModel->loadingDomains().empty());
  const auto kinds = [&] {
    QStringList list;
    for (int row = 0; row < viewModel->domainRows()->count(); ++row)
      list.append(viewModel->domainRows()
                      ->data(viewModel->domainRows()->index(row), DomainTableModel::KindRole)
                      .toString());
    return list;
  };
  EXPECT_EQ(kinds().join(QLatin1Char(' ')), QStringLiteral("domain pagesHeader page domain"));
  pagesHeld.open();
  settle();
  // Three first expansions, a and b again after the failed refresh, then a.
  const auto pageCalls = service->calls(Kind::pages);
  ASSERT_EQ(pageCalls.size(), 6u);
  EXPECT_EQ(pageCalls.back().domain, "a.example");
  EXPECT_EQ(pageCalls.back().end, filters->end());
  EXPECT_EQ(viewModel->domainPages().at(a).front().path, QStringLiteral("/answer6"));
  // c forgot its pages: expanding it asks anew.
  service->setHook({});
  viewModel->toggleDomain(c);
  settle();
  EXPECT_EQ(service->count(Kind::pages), 7u);
}

TEST_F(WebHistoryViewModelTest, ASwitchBetweenLiveAndDemoAsksAgainAndReloads) {
  start();
  EXPECT_EQ(viewModel->browserFilter(), B::all);
  mode = AppMode::demo;
  service->setBrowsers({B::safari, B::chrome, B::arc});
  context->environmentDidChange();
  settle();
  EXPECT_EQ(viewModel->browserFilter(), B::safari);
  EXPECT_EQ(service->count(Kind::available), 2u);
  ASSERT_EQ(service->count(Kind::composite), 2u);
  EXPECT_EQ(service->calls(Kind::composite).back().browser, B::safari);

  // The same browsers after a switch still reload.
  context->environmentDidChange();
  settle();
  EXPECT_EQ(service->count(Kind::composite), 3u);
}

// The screen over the live service and a browser's history file: a visit
// the browser records while the screen shows "Today" appears after the
// application's next refresh (the filter store's), without the screen going
// back to loading; read from the browser's file and from the archive.
TEST(WebHistoryLiveRefreshTest, AVisitRecordedWhileShownAppearsAfterOneRefresh) {
  for (const bool archived : {false, true}) {
    SCOPED_TRACE(archived ? "archive" : "browser file");
    kelvra::testing::TempDir dir;
    const auto config = dir.path() / "config";
    const auto history = config / "google-chrome" / "Default" / "History";
    testing::buildFixtureDatabase("chromium_history.sql", history);
    auto preferences = std::make_shared<InMemoryPreferencesStore>();
    preferences->setBool("webHistoryPersistenceEnabled", archived);
    // Noon of the fixtures' day; the clock stands still, so no copy ages out.
    ManualClock clock;
    clock.set(testing::at(12 * 3600));
    LocalCalendar calendar(std::string("UTC"));

    BrowserHistoryDatabaseCache::Options cacheOptions;
    cacheOptions.clock = &clock;
    cacheOptions.copiesRoot = dir.path() / "copies";
    BrowserHistoryDatabaseCache cache(cacheOptions);
    WebHistoryArchiveSyncCoordinator coordinator(clock, [] { return 300; });
    WebHistoryArchiveStore::Options archiveOptions;
    archiveOptions.folder = dir.path() / "data";
    archiveOptions.clock = &clock;
    archiveOptions.preferences = preferences;
    SQLiteBrowsingHistoryService::Dependencies deps;
    deps.settings = BrowserSettings(preferences);
    deps.locations = BrowserHistoryLocations::forLinux(dir.path() / "home", config);
    deps.cache = &cache;
    deps.archive = std::make_shared<WebHistoryArchiveStore>(archiveOptions);
    deps.coordinator = &coordinator;
    deps.clock = &clock;
    auto service = std::make_shared<SQLiteBrowsingHistoryService>(std::move(deps));

    GlobalFilterStore filters(clock, calendar);
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [service] {
      ScreenEnvironment environment;
      environment.mode = AppMode::live;
      environment.browsingHistoryService = service;
      return environment;
    };
    dependencies.filter = &filters;
    dependencies.preferences = preferences;
    ScreenContext context(std::move(dependencies));
    QThreadPool pool;
    {
      WebHistoryViewModel viewModel;
      viewModel.setThreadPool(&pool);
      viewModel.setContext(&context);
      ASSERT_TRUE(
          waitUntil([&] { return viewModel.hasLoadedOnce() && context.pendingWork() == 0; }));
      const int visitsBefore = viewModel.totalVisits().toInt();
      ASSERT_GT(visitsBefore, 0);
      bool backToLoading = false;
      QObject::connect(&viewModel, &WebHistoryViewModel::loadingChanged,
                       [&] { backToLoading = backToLoading || viewModel.showsSkeleton(); });

      {
        auto browser = sql::Database::open(history, {.mode = sql::OpenMode::ReadWrite});
        browser.execute(
            "INSERT INTO urls(id,url,title,visit_count,last_visit_time) "
            "VALUES (8,'https://fresh.example.org/news','Fresh',1,0)");
        // 11:59 of the fixtures' day, in the browser's microseconds since 1601.
        browser.execute("INSERT INTO visits(url, visit_time) VALUES (8, 13353767940000000)");
      }
      clock.advanceSeconds(60);
      filters.incrementRefreshToken();
      ASSERT_TRUE(waitUntil([&] { return !viewModel.isLoading() && context.pendingWork() == 0; }));
      EXPECT_EQ(viewModel.totalVisits().toInt(), visitsBefore + 1);
      ASSERT_GT(viewModel.visits()->count(), 0);
      EXPECT_EQ(viewModel.visits()->rows().front().title, QStringLiteral("Fresh"));
      EXPECT_FALSE(backToLoading);
    }
    pool.waitForDone();
  }
}

}  // namespace
}  // namespace kelvra::web_history
