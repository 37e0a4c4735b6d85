#include "web_history/sqlite_browsing_history_service.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "web_history/browsing_history_error.h"
#include "web_history/web_history_test_support.h"

namespace kelvra::web_history {
namespace {

namespace fs = std::filesystem;
using testing::at;
using testing::buildFixtureDatabase;
using testing::secondsAfterFixtureDay;

void setModificationTime(const fs::path& path, std::time_t when) {
  struct utimbuf times {when, when};
  ::utime(path.c_str(), &times);
}

// A home folder with browsers laid out as their Linux builds do.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = dir.path() / "home";
    config = dir.path() / "config";
    locations = BrowserHistoryLocations::forLinux(home, config);
    BrowserHistoryDatabaseCache::Options options;
    options.clock = &clock;
    options.lifetimeSeconds = [] { return 300; };
    options.copiesRoot = dir.path() / "copies";
    options.refreshGeneration = [this] { return refreshes.load(); };
    cache = std::make_unique<BrowserHistoryDatabaseCache>(options);
  }

  fs::path installChrome() {
    const auto path = config / "google-chrome" / "Default" / "History";
    buildFixtureDatabase("chromium_history.sql", path);
    return path;
  }
  fs::path installBrave() {
    const auto path = config / "BraveSoftware" / "Brave-Browser" / "Default" / "History";
    buildFixtureDatabase("chromium_history.sql", path);
    return path;
  }
  fs::path addFirefoxProfile(const fs::path& root, const std::string& folder) {
    const auto path = root / folder / "places.sqlite";
    buildFixtureDatabase("firefox_places.sql", path);
    return path;
  }

  SQLiteBrowsingHistoryService service() {
    SQLiteBrowsingHistoryService::Dependencies deps;
    deps.settings = BrowserSettings(preferences);
    deps.locations = locations;
    deps.cache = cache.get();
    deps.clock = &clock;
    return SQLiteBrowsingHistoryService(std::move(deps));
  }

  kelvra::testing::TempDir dir;
  fs::path home, config;
  BrowserHistoryLocations locations;
  ManualClock clock{1709251200.0 + 3 * 86400};
  std::shared_ptr<PreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::unique_ptr<BrowserHistoryDatabaseCache> cache;
  std::atomic<std::uint64_t> refreshes{0};  // the application's data refreshes
  Instant start = at(0);
  Instant end = at(2 * 86400 - 1);
};

// Where each build keeps its history, relative to the home and config folders.
TEST_F(ServiceTest, LocationsOfEveryBuild) {
  const auto relative = [&](const fs::path& path) {
    const auto text = path.string();
    if (text.rfind(config.string(), 0) == 0) return "$CONFIG" + text.substr(config.string().size());
    return "~" + text.substr(home.string().size());
  };
  const std::map<BrowserSource, std::vector<std::string>> chromium = {
      {BrowserSource::chromium,
       {"$CONFIG/chromium/Default/History", "~/.var/app/org.chromium.Chromium/config/chromium/Default/History",
        "~/snap/chromium/common/chromium/Default/History"}},
      {BrowserSource::chrome,
       {"$CONFIG/google-chrome/Default/History",
        "~/.var/app/com.google.Chrome/config/google-chrome/Default/History",
        "~/snap/google-chrome/current/.config/google-chrome/Default/History"}},
      {BrowserSource::brave,
       {"$CONFIG/BraveSoftware/Brave-Browser/Default/History",
        "~/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/History",
        "~/snap/brave/current/.config/BraveSoftware/Brave-Browser/Default/History"}},
      {BrowserSource::edge,
       {"$CONFIG/microsoft-edge/Default/History",
        "~/.var/app/com.microsoft.Edge/config/microsoft-edge/Default/History",
        "~/snap/microsoft-edge/current/.config/microsoft-edge/Default/History"}},
      {BrowserSource::vivaldi,
       {"$CONFIG/vivaldi/Default/History", "~/.var/app/com.vivaldi.Vivaldi/config/vivaldi/Default/History",
        "~/snap/vivaldi/current/.config/vivaldi/Default/History"}},
  };
  ASSERT_EQ(locations.chromiumHistoryCandidates.size(), chromium.size());
  for (const auto& [browser, expected] : chromium) {
    std::vector<std::string> found;
    for (const auto& path : locations.chromiumHistoryCandidates.at(browser)) found.push_back(relative(path));
    EXPECT_EQ(found, expected) << rawValue(browser);
  }
  std::vector<std::string> firefox;
  for (const auto& root : locations.firefoxRoots) firefox.push_back(relative(root));
  EXPECT_EQ(firefox, (std::vector<std::string>{"~/.mozilla/firefox", "$CONFIG/mozilla/firefox",
                                               "~/.var/app/org.mozilla.firefox/.mozilla/firefox",
                                               "~/.var/app/org.mozilla.firefox/config/mozilla/firefox",
                                               "~/snap/firefox/common/.mozilla/firefox",
                                               "~/snap/firefox/common/.config/mozilla/firefox",
                                               "~/snap/firefox/current/.config/mozilla/firefox"}));
  EXPECT_FALSE(locations.safariHistory);
  EXPECT_FALSE(locations.arcUserData);
}

TEST_F(ServiceTest, AvailableBrowsersOnLinux) {
  EXPECT_TRUE(service().availableBrowsers().empty());
  // Chromium is itself, not Chrome; a Snap build counts like a native one.
  const auto snap = home / "snap" / "chromium" / "common" / "chromium" / "Default" / "History";
  buildFixtureDatabase("chromium_history.sql", snap);
  EXPECT_EQ(service().availableBrowsers(), (std::vector<BrowserSource>{BrowserSource::chromium}));
  EXPECT_EQ(locations.historyFile(BrowserSource::chromium), snap);
  // Of two builds, the one written last: here the native one.
  const auto native = config / "chromium" / "Default" / "History";
  buildFixtureDatabase("chromium_history.sql", native);
  setModificationTime(snap, 1000);
  EXPECT_EQ(locations.historyFile(BrowserSource::chromium), native);
  // Brave as a Flatpak.
  buildFixtureDatabase("chromium_history.sql", home / ".var" / "app" / "com.brave.Browser" / "config" /
                                                   "BraveSoftware" / "Brave-Browser" / "Default" / "History");
  // Firefox from the Flatpak location, through its profiles.ini.
  const auto flatpak = home / ".var" / "app" / "org.mozilla.firefox" / ".mozilla" / "firefox";
  addFirefoxProfile(flatpak, "k2j4.default-release");
  kelvra::testing::writeFile(flatpak / "profiles.ini",
                             "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default-release\n"
                             "IsRelative=1\nPath=k2j4.default-release\nDefault=1\n");
  // A switched-off browser is still offered.
  preferences->setBool("browser.firefox.enabled", false);
  EXPECT_EQ(service().availableBrowsers(), (std::vector<BrowserSource>{BrowserSource::all, BrowserSource::firefox,
                                                                      BrowserSource::chromium, BrowserSource::brave}));
}

TEST_F(ServiceTest, FirefoxProfilesFromEveryLocationInProfileOrder) {
  const auto native = home / ".mozilla" / "firefox";
  const auto older = addFirefoxProfile(native, "aaaa.default");
  const auto newer = addFirefoxProfile(native, "bbbb.default");
  const auto release = addFirefoxProfile(native, "cccc.default-release");
  const auto other = addFirefoxProfile(native, "dddd.work");
  const auto unlisted = addFirefoxProfile(native, "eeee.default-release");  // not in profiles.ini
  fs::create_directories(native / "ffff.default");                         // no places.sqlite
  kelvra::testing::writeFile(native / "profiles.ini",
                             "[Profile0]\nPath=aaaa.default\nIsRelative=1\n"
                             "[Profile1]\nPath=bbbb.default\n"
                             "[Profile2]\nPath=" + (native / "cccc.default-release").string() + "\nIsRelative=0\n"
                             "[Profile3]\nPath=dddd.work\n[Profile4]\nPath=ffff.default\n"
                             "[Install4F96D1932A9F858E]\nDefault=cccc.default-release\nLocked=1\n");
  setModificationTime(older.parent_path(), 1000);
  setModificationTime(newer.parent_path(), 2000);
  const auto snap = addFirefoxProfile(home / "snap" / "firefox" / "common" / ".mozilla" / "firefox", "s.default");
  setModificationTime(snap.parent_path(), 1500);
  // The newer layout under the config folder, whose profiles.ini also names
  // a native profile by its full path: that profile is read once.
  const auto xdg = config / "mozilla" / "firefox";
  const auto fresh = addFirefoxProfile(xdg, "x.default-esr");
  setModificationTime(fresh.parent_path(), 1200);
  kelvra::testing::writeFile(xdg / "profiles.ini", "[Profile0]\nPath=x.default-esr\nIsRelative=1\n"
                                                  "[Profile1]\nIsRelative=0\nPath=" +
                                                      (native / "dddd.work").string() + "\n");
  EXPECT_EQ(locations.firefoxProfileDatabases(),
            (std::vector<fs::path>{release, newer, snap, fresh, older, other}));
  EXPECT_EQ(firefoxProfileRank("x.default-release"), 0);
  EXPECT_EQ(firefoxProfileRank("x.default"), 1);
  EXPECT_EQ(firefoxProfileRank("x.release"), 2);
  EXPECT_EQ(firefoxProfileRank("x.dev-edition"), 3);
  (void)unlisted;
}

TEST_F(ServiceTest, VisitsMergeBrowsersNewestFirst) {
  installChrome();
  installBrave();
  auto visits = service().fetchVisits(BrowserSource::all, start, end, std::nullopt, 3);
  ASSERT_EQ(visits.size(), 3u);
  // Equal times keep source order: Chrome before Brave.
  EXPECT_EQ(visits[0].browser, BrowserSource::chrome);
  EXPECT_EQ(visits[1].browser, BrowserSource::brave);
  EXPECT_EQ(secondsAfterFixtureDay(visits[0].visitTime), 90000);
  EXPECT_EQ(secondsAfterFixtureDay(visits[2].visitTime), 10800);
  EXPECT_EQ(service().fetchVisits(BrowserSource::all, start, end, std::string("story"), 10).size(), 2u);
  EXPECT_TRUE(service().fetchVisits(BrowserSource::all, start, end, std::nullopt, -1).empty());

  preferences->setBool("browser.brave.enabled", false);
  EXPECT_TRUE(service().fetchVisits(BrowserSource::brave, start, end, std::nullopt, 10).empty());
  EXPECT_EQ(service().fetchVisits(BrowserSource::all, start, end, std::nullopt, 10).size(), 5u);
}

TEST_F(ServiceTest, OneFailingBrowserFailsTheRequest) {
  installChrome();
  try {
    service().fetchVisits(BrowserSource::edge, start, end, std::nullopt, 10);
    FAIL();
  } catch (const BrowsingHistoryError& error) {
    EXPECT_STREQ(error.what(), "Edge history database not found.");
  }
  try {
    service().fetchVisits(BrowserSource::firefox, start, end, std::nullopt, 10);
    FAIL();
  } catch (const BrowsingHistoryError& error) {
    EXPECT_STREQ(error.what(), "Firefox history database not found.");
  }
  // Brave's file is damaged: asking for all browsers fails although Chrome reads fine.
  const auto brave = config / "BraveSoftware" / "Brave-Browser" / "Default" / "History";
  fs::create_directories(brave.parent_path());
  kelvra::testing::writeFile(brave, std::string(8192, 'x'));
  EXPECT_THROW(service().fetchVisits(BrowserSource::all, start, end, std::nullopt, 10), BrowsingHistoryError);
  // Safari has no build here: asking for it alone names it.
  EXPECT_THROW(service().fetchTopDomains(BrowserSource::safari, start, end, 10), BrowsingHistoryError);
}

TEST_F(ServiceTest, TopDomainsFoldAcrossBrowsers) {
  installChrome();
  installBrave();
  const auto domains = service().fetchTopDomains(BrowserSource::all, start, end, 2);
  ASSERT_EQ(domains.size(), 2u);
  EXPECT_EQ(domains[0].domain, "example.com");
  EXPECT_EQ(domains[0].visitCount, 4);
  EXPECT_EQ(domains[0].totalDurationSeconds, 60.0);
  EXPECT_EQ(domains[1].visitCount, 2);
  EXPECT_TRUE(service().fetchTopDomains(BrowserSource::all, start, end, 0).empty());
}

TEST_F(ServiceTest, CompositeOfSeveralBrowsers) {
  installChrome();
  addFirefoxProfile(home / ".mozilla" / "firefox", "a.default-release");
  locations.safariHistory = dir.path() / "safari" / "History.db";
  buildFixtureDatabase("safari_history.sql", *locations.safariHistory);
  auto composite = service().fetchCompositeHistory(BrowserSource::all, start, end, std::nullopt, 4, 3);
  ASSERT_EQ(composite.visits.size(), 4u);
  EXPECT_EQ(composite.visits[0].browser, BrowserSource::firefox);  // same instant, Firefox first
  EXPECT_EQ(composite.topDomains.size(), 3u);
  ASSERT_EQ(composite.dailyCounts.size(), 2u);
  EXPECT_EQ(composite.dailyCounts[0].date, at(0));
  // Chrome, Firefox, Safari: the visits their lists show (no browser page, about: or javascript:).
  EXPECT_EQ(composite.dailyCounts[0].visitCount, 4 + 3 + 2);
  EXPECT_EQ(composite.dailyCounts[1].visitCount, 1 + 1 + 1);
  ASSERT_EQ(composite.hourlyCounts.size(), 24u);
  EXPECT_EQ(composite.hourlyCounts[0].visitCount, 0);
  EXPECT_EQ(composite.hourlyCounts[1].visitCount, 3 + 2 + 2);

  auto empty = service().fetchCompositeHistory(BrowserSource::all, start, end, std::nullopt, 0, -5);
  EXPECT_TRUE(empty.visits.empty());
  EXPECT_TRUE(empty.topDomains.empty());
  EXPECT_EQ(empty.dailyCounts.size(), 2u);
  EXPECT_EQ(empty.hourlyCounts.size(), 24u);
}

// Both browsers running, each holding its history locked with a write under
// way: the screen's request reads what they committed, from copies of their files.
TEST_F(ServiceTest, RunningBrowsersAreReadFromTheirFiles) {
  const auto chromium = config / "chromium" / "Default" / "History";
  buildFixtureDatabase("chromium_history.sql", chromium);
  const auto firefox = addFirefoxProfile(home / ".mozilla" / "firefox", "a.default-release");
  testing::BrowserProcess runningChromium(
      chromium, "PRAGMA locking_mode=EXCLUSIVE; BEGIN; DELETE FROM visits;");
  testing::BrowserProcess runningFirefox(
      firefox, "PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE; PRAGMA wal_autocheckpoint=0;"
               "INSERT INTO moz_historyvisits(place_id, visit_date) VALUES (5, 1709258500000000);"
               "BEGIN; DELETE FROM moz_historyvisits;");
  const auto composite = service().fetchCompositeHistory(BrowserSource::all, start, end, std::nullopt, 50, 10);
  std::map<BrowserSource, int> visits;
  for (const auto& visit : composite.visits) ++visits[visit.browser];
  EXPECT_EQ(visits, (std::map<BrowserSource, int>{{BrowserSource::firefox, 5}, {BrowserSource::chromium, 5}}));
}

TEST_F(ServiceTest, PagesOfADomainGroupByPath) {
  installChrome();
  addFirefoxProfile(home / ".mozilla" / "firefox", "a.default-release");
  addFirefoxProfile(home / ".mozilla" / "firefox", "b.default");
  auto pages = service().fetchPagesForDomain("example.com", BrowserSource::chrome, start, end, 50);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].path, "/a");
  EXPECT_EQ(pages[0].visitCount, 2);
  EXPECT_EQ(pages[0].title, "/a");  // the newest visit had no title
  EXPECT_EQ(pages[0].totalDurationSeconds, 30.0);
  EXPECT_EQ(pages[1].path, "/b");
  // Both Firefox profiles contribute.
  auto firefox = service().fetchPagesForDomain("mozilla.org", BrowserSource::firefox, start, end, 1);
  ASSERT_EQ(firefox.size(), 1u);
  EXPECT_EQ(firefox[0].path, "/en-US/");
  EXPECT_EQ(firefox[0].visitCount, 4);
}

TEST_F(ServiceTest, PrefetchWarmsTheCacheAndSkipsFailures) {
  installChrome();
  const auto brave = config / "BraveSoftware" / "Brave-Browser" / "Default" / "History";
  fs::create_directories(brave.parent_path());
  kelvra::testing::writeFile(brave, std::string(8192, 'x'));
  service().prefetchAtLaunch();
  EXPECT_EQ(cache->entryCount(), 1u);
  cache->invalidate();
  service().prefetchAtLaunch([] { return true; });
  EXPECT_EQ(cache->entryCount(), 0u);
}

class PersistentServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    WebHistoryArchiveStore::Options options;
    options.folder = dir.path() / "data";
    options.clock = &clock;
    options.preferences = preferences;
    archive = std::make_shared<WebHistoryArchiveStore>(options);
    coordinator = std::make_unique<WebHistoryArchiveSyncCoordinator>(
        clock, [] { return 300; }, [this] { return refreshes.load(); });
    preferences->setBool("webHistoryPersistenceEnabled", true);
  }
  SQLiteBrowsingHistoryService service() {
    SQLiteBrowsingHistoryService::Dependencies deps;
    deps.settings = BrowserSettings(preferences);
    deps.locations = locations;
    deps.cache = cache.get();
    deps.clock = &clock;
    deps.archive = archive;
    deps.coordinator = coordinator.get();
    deps.scheduleBackgroundJob = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    return SQLiteBrowsingHistoryService(std::move(deps));
  }
  BrowsingVisit visit(BrowserSource browser, const std::string& domain, double offset, std::optional<double> duration) {
    return BrowsingVisit{"", "https://" + domain + "/p" + std::to_string(offset), "T", domain, at(offset), duration,
                         browser};
  }
  std::shared_ptr<WebHistoryArchiveStore> archive;
  std::unique_ptr<WebHistoryArchiveSyncCoordinator> coordinator;
  std::vector<std::function<void()>> jobs;
};

TEST_F(PersistentServiceTest, AnswersFromTheArchiveAndSyncsItsWindowLater) {
  installChrome();
  EXPECT_TRUE(service().fetchVisits(BrowserSource::all, start, end, std::nullopt, 10).empty());
  ASSERT_EQ(jobs.size(), 1u);
  jobs[0]();  // the delayed synchronisation of that window
  auto visits = service().fetchVisits(BrowserSource::all, start, end, std::nullopt, 10);
  ASSERT_EQ(visits.size(), 5u);
  EXPECT_EQ(visits[0].id.rfind("archive-Chrome-", 0), 0u);
  EXPECT_EQ(visits[0].durationSeconds, 12.5);
  // Within the interval the same window is not copied again.
  {
    auto writer = sql::Database::open(config / "google-chrome" / "Default" / "History", {.mode = sql::OpenMode::ReadWrite});
    writer.execute("INSERT INTO visits(url, visit_time) VALUES (1, 13353728500000000)");
  }
  jobs[1]();
  EXPECT_EQ(service().fetchVisits(BrowserSource::all, start, end, std::nullopt, 10).size(), 5u);

  auto composite = service().fetchCompositeHistory(BrowserSource::all, start, end, std::nullopt, 0, 2);
  EXPECT_TRUE(composite.visits.empty());
  ASSERT_EQ(composite.topDomains.size(), 2u);
  EXPECT_EQ(composite.topDomains[0].domain, "example.com");
  EXPECT_EQ(composite.dailyCounts.size(), 2u);
  EXPECT_EQ(composite.hourlyCounts.size(), 24u);
  const auto pages = service().fetchPagesForDomain("example.com", BrowserSource::chrome, start, end, 50);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].visitCount, 2);
}

// A window that reaches the present is synchronised before the archive
// answers, once per refresh: a reload after a data refresh shows the visits
// the browser recorded until then.
TEST_F(PersistentServiceTest, AWindowUpToNowIsSyncedBeforeItIsReadOncePerRefresh) {
  const auto history = installChrome();
  const Instant now = clock.now();
  EXPECT_EQ(service().fetchVisits(BrowserSource::all, start, now, std::nullopt, 10).size(), 5u);
  EXPECT_TRUE(jobs.empty());
  {
    auto writer = sql::Database::open(history, {.mode = sql::OpenMode::ReadWrite});
    // One minute before now, in the browser's microseconds since 1601.
    writer.execute("INSERT INTO visits(url, visit_time) VALUES (1, 13353983940000000)");
  }
  auto visits =
      service().fetchCompositeHistory(BrowserSource::all, start, now, std::nullopt, 10, 10).visits;
  EXPECT_EQ(visits.size(), 5u) << "within the interval and the same refresh: the archive as it was";
  ++refreshes;
  visits =
      service().fetchCompositeHistory(BrowserSource::all, start, now, std::nullopt, 10, 10).visits;
  ASSERT_EQ(visits.size(), 6u);
  EXPECT_EQ(visits.front().visitTime, now - std::chrono::seconds(60));
  EXPECT_TRUE(jobs.empty());
}

TEST_F(PersistentServiceTest, AvailableBrowsersAddArchivedOnes) {
  installChrome();
  archive->archive({visit(BrowserSource::arc, "a.com", 10, std::nullopt), visit(BrowserSource::chrome, "a.com", 10, std::nullopt)});
  EXPECT_EQ(service().availableBrowsers(),
            (std::vector<BrowserSource>{BrowserSource::all, BrowserSource::chrome, BrowserSource::arc}));
  preferences->setBool("webHistoryPersistenceEnabled", false);
  EXPECT_EQ(service().availableBrowsers(), (std::vector<BrowserSource>{BrowserSource::chrome}));
}

TEST_F(PersistentServiceTest, RecentSnapshotArchivesEveryEnabledInstalledBrowser) {
  installChrome();
  addFirefoxProfile(home / ".mozilla" / "firefox", "a.default-release");
  preferences->setBool("webHistoryPersistenceEnabled", false);
  service().archiveRecentSnapshot(90);
  EXPECT_FALSE(std::filesystem::exists(archive->databasePath()));
  preferences->setBool("webHistoryPersistenceEnabled", true);
  service().archiveRecentSnapshot(90);
  // Chrome's six web visits (one ten days back) and Firefox's four.
  EXPECT_EQ(archive->searchVisits(BrowserSource::chrome, at(-90 * 86400), clock.now(), "", 100).size(), 6u);
  EXPECT_EQ(archive->searchVisits(BrowserSource::firefox, at(-90 * 86400), clock.now(), "", 100).size(), 4u);
  EXPECT_TRUE(jobs.empty());
  // A missing browser is logged, not thrown.
  preferences->setBool("browser.edge.enabled", true);
  EXPECT_NO_THROW(service().syncArchive(BrowserSource::all, start, end, 10, false));
  EXPECT_THROW(service().syncArchive(BrowserSource::edge, start, end, 10, false), BrowsingHistoryError);
}

TEST_F(PersistentServiceTest, ArchivedAggregationAcrossBrowsers) {
  archive->archive({visit(BrowserSource::safari, "a.com", 100, std::nullopt), visit(BrowserSource::safari, "a.com", 200, std::nullopt),
                    visit(BrowserSource::safari, "a.com", 90000, std::nullopt),
                    visit(BrowserSource::chrome, "a.com", 300, 120.0), visit(BrowserSource::chrome, "a.com", 400, std::nullopt),
                    visit(BrowserSource::chrome, "b.com", 3700, 30.0)});
  auto domains = service().archivedTopDomains(BrowserSource::all, start, end, 10);
  ASSERT_EQ(domains.size(), 2u);
  EXPECT_EQ(domains[0].domain, "a.com");
  EXPECT_EQ(domains[0].visitCount, 5);
  EXPECT_EQ(domains[0].totalDurationSeconds, 120.0);
  EXPECT_EQ(domains[0].lastVisitTime, at(90000));
  EXPECT_TRUE(service().archivedTopDomains(BrowserSource::all, start, end, 0).empty());
  const auto days = service().archivedDailyCounts(BrowserSource::all, start, end);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].visitCount, 5);
  const auto hours = service().archivedHourlyCounts(BrowserSource::all, start, end);
  EXPECT_EQ(hours[0].visitCount, 4);
  EXPECT_EQ(hours[1].visitCount, 2);
  auto pages = service().archivedPages("a.com", BrowserSource::all, start, end, 10);
  EXPECT_EQ(pages.size(), 5u);

  // Switched-off browsers are not asked.
  preferences->setBool("browser.chrome.enabled", false);
  EXPECT_EQ(service().archivedTopDomains(BrowserSource::all, start, end, 10)[0].visitCount, 3);
  EXPECT_TRUE(service().archivedTopDomains(BrowserSource::chrome, start, end, 10).empty());
  EXPECT_EQ(service().archivedHourlyCounts(BrowserSource::chrome, start, end).size(), 24u);
}

TEST(ArchiveSyncTest, KeysUseWholeHours) {
  EXPECT_EQ(SQLiteBrowsingHistoryService::syncKey(BrowserSource::safari, timePointFromSeconds(3600),
                                                  timePointFromSeconds(86400 + 1800), 500),
            "Safari|1|24|limit=500");
  EXPECT_EQ(SQLiteBrowsingHistoryService::syncKey(BrowserSource::chrome, timePointFromSeconds(1800),
                                                  timePointFromSeconds(3599), 1),
            "Chrome|0|0|limit=1");
}

TEST(ArchiveSyncTest, CoordinatorJoinsThrottlesAndReportsOnlyToItsStarter) {
  ManualClock clock(10000.0);
  int interval = 300;
  WebHistoryArchiveSyncCoordinator coordinator(clock, [&] { return interval; });
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  std::exception_ptr starterError;
  std::thread starter([&] {
    try {
      coordinator.run("k", [&] {
        ++runs;
        started = true;
        while (!release) std::this_thread::yield();
        throw std::runtime_error("job failed");
      });
    } catch (...) {
      starterError = std::current_exception();
    }
  });
  while (!started) std::this_thread::yield();
  std::thread joiner([&] { EXPECT_NO_THROW(coordinator.run("k", [&] { ++runs; })); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release = true;
  starter.join();
  joiner.join();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(starterError);

  // A failed key is not retried within the interval either.
  clock.advanceSeconds(299);
  coordinator.run("k", [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  clock.advanceSeconds(2);
  coordinator.run("k", [&] { ++runs; });
  EXPECT_EQ(runs, 2);
  // After a success: 301 s later it runs again; with a 30-minute interval it does not.
  clock.advanceSeconds(301);
  interval = 1800;
  coordinator.run("k", [&] { ++runs; });
  EXPECT_EQ(runs, 2);
  interval = 300;
  coordinator.run("k", [&] { ++runs; });
  EXPECT_EQ(runs, 3);
  coordinator.run("other", [&] { ++runs; });
  EXPECT_EQ(runs, 4);
}

// After a data refresh every key is due once more, and a run that started
// before the refresh is waited for and then made again.
TEST(ArchiveSyncTest, CoordinatorRunsEachKeyAgainAfterADataRefresh) {
  ManualClock clock(10000.0);
  std::atomic<std::uint64_t> refreshes{0};
  WebHistoryArchiveSyncCoordinator coordinator(
      clock, [] { return 300; }, [&] { return refreshes.load(); });
  int runs = 0;
  coordinator.run("k", [&] { ++runs; });
  coordinator.run("k", [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  ++refreshes;
  coordinator.run("k", [&] { ++runs; });
  coordinator.run("k", [&] { ++runs; });
  EXPECT_EQ(runs, 2);

  std::atomic<bool> started{false}, release{false};
  std::thread before([&] {
    coordinator.run("j", [&] {
      started = true;
      while (!release) std::this_thread::yield();
    });
  });
  while (!started) std::this_thread::yield();
  ++refreshes;
  std::atomic<int> after{0};
  std::thread caller([&] { coordinator.run("j", [&] { ++after; }); });
  release = true;
  before.join();
  caller.join();
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace kelvra::web_history
