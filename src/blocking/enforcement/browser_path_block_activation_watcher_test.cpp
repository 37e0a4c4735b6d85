#include "blocking/enforcement/browser_path_block_activation_watcher.h"

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

// A browser whose front-window query waits until the test opens the gate,
// so an evaluation can be held "in progress".
class GatedBrowser final : public BrowserURLControlling {
 public:
  std::atomic<int> asked{0};

  std::optional<BrowserPathBlockContext> frontmostBrowserContext() override {
    ++asked;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
    return std::nullopt;
  }
  std::optional<std::string> currentURL(const std::string&,
                                        BrowserPathBlockContext::ScriptKind) override {
    return std::nullopt;
  }
  void setURL(const std::string&, const std::string&,
              BrowserPathBlockContext::ScriptKind) override {}
  std::vector<BrowserTabScriptingSupport> tabScriptingSupport() const override { return {}; }

  void setOpen(bool open) {
    std::lock_guard lock(m_mutex);
    m_open = open;
    m_changed.notify_all();
  }
  bool waitUntilAsked(int count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (asked.load() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return asked.load() >= count;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = true;
};

class BrowserPathBlockActivationWatcherTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<BlockRuleStore> store =
      std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
  std::shared_ptr<GatedBrowser> browser = std::make_shared<GatedBrowser>();
  ManualClock clock{1700000000.0};

  void SetUp() override {
    // An active path block, so every evaluation reaches the browser.
    BlockState state;
    state.target = {BlockTargetType::domain, "youtube.com/shorts", std::nullopt};
    state.blockedUntil = indefiniteBlockEndDate;
    store->upsertState(state);
  }
  std::unique_ptr<BrowserPathBlockActivationWatcher> make(int intervalMs) {
    return std::make_unique<BrowserPathBlockActivationWatcher>(
        std::make_shared<BrowserPathBlockEnforcer>(store, browser, clock), nullptr, intervalMs);
  }
};

TEST_F(BrowserPathBlockActivationWatcherTest, ChecksAtStartOnceAndDropsTicksWhileChecking) {
  auto watcher = make(60'000);
  watcher->start();
  watcher->start();  // already running: no second timer, no second check
  ASSERT_TRUE(watcher->waitForIdle(5000));
  EXPECT_TRUE(watcher->isRunning());
  EXPECT_EQ(browser->asked.load(), 1);

  browser->setOpen(false);
  watcher->checkNow();
  ASSERT_TRUE(browser->waitUntilAsked(2));
  EXPECT_TRUE(watcher->isChecking());
  watcher->checkNow();  // dropped, not queued
  watcher->checkNow();
  browser->setOpen(true);
  ASSERT_TRUE(watcher->waitForIdle(5000));
  EXPECT_EQ(browser->asked.load(), 2);
  EXPECT_FALSE(watcher->isChecking());

  watcher->checkNow();
  ASSERT_TRUE(watcher->waitForIdle(5000));
  EXPECT_EQ(browser->asked.load(), 3);
}

TEST_F(BrowserPathBlockActivationWatcherTest, StopClearsTheFlagAndLetsTheRunningPassFinish) {
  auto watcher = make(60'000);
  browser->setOpen(false);
  watcher->start();
  ASSERT_TRUE(browser->waitUntilAsked(1));
  watcher->stop();
  EXPECT_FALSE(watcher->isRunning());
  EXPECT_FALSE(watcher->isChecking());
  watcher->stop();  // stopping a stopped watcher only clears the flag
  browser->setOpen(true);
  ASSERT_TRUE(watcher->waitForIdle(5000));
  EXPECT_FALSE(watcher->isChecking());
  EXPECT_EQ(browser->asked.load(), 1);
}

TEST_F(BrowserPathBlockActivationWatcherTest, TicksWhileRunningOnly) {
  auto watcher = make(10);
  watcher->start();
  QTest::qWait(200);
  watcher->stop();
  ASSERT_TRUE(watcher->waitForIdle(5000));
  const int seen = browser->asked.load();
  EXPECT_GE(seen, 3);
  QTest::qWait(100);
  EXPECT_EQ(browser->asked.load(), seen);
}

TEST(BrowserPathBlockActivationWatcher, LiveWatcherRunsOverTheRuleStore) {
  testing::TempDir dir;
  testing::ScopedEnv database("KELVRA_BLOCKING_DB_PATH", (dir / "blocking-rules.db").c_str());
  auto watcher = BrowserPathBlockActivationWatcher::createLive();
  watcher->start();
  ASSERT_TRUE(watcher->waitForIdle(5000));
  watcher->stop();
  EXPECT_TRUE(std::filesystem::exists(dir / "blocking-rules.db"));
}

}  // namespace
}  // namespace kelvra
