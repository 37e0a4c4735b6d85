#include "blocking/enforcement/browser_path_block_activation_watcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "blocking/enforcement/linux_browser_url_controller.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

// A browser whose front-window query waits until the test opens the gate,
// so a pass can be held "in progress"; its scripting support is switchable.
class GatedBrowser final : public BrowserURLControlling {
 public:
  std::atomic<int> asked{0};
  std::atomic<bool> supported{true};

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
  std::vector<BrowserTabScriptingSupport> tabScriptingSupport() const override {
    return {{"Chromium", supported.load(), ""}, {"Firefox", false, "not supported"}};
  }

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
  ManualScheduler scheduler{clock};
  std::unique_ptr<BrowserPathBlockActivationWatcher> watcher =
      std::make_unique<BrowserPathBlockActivationWatcher>(
          std::make_shared<BrowserPathBlockEnforcer>(store, browser, clock), &scheduler);

  void blockPath(const std::string& target, double until) {
    BlockState state;
    state.target = {BlockTargetType::domain, target, std::nullopt};
    state.blockedUntil = until;
    store->upsertState(state);
  }
  // Lets queued checks and passes run and their outcome reach this thread.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(watcher->waitForIdle(5000));
      QCoreApplication::processEvents();
    }
  }
};

TEST_F(BrowserPathBlockActivationWatcherTest,
       TicksOnlyWhileAPathBlockIsOnAndABrowserCanBeScripted) {
  blockPath("youtube.com/shorts", indefiniteBlockEndDate);
  browser->supported = false;
  watcher->start();
  settle();
  EXPECT_TRUE(watcher->isStarted());
  EXPECT_FALSE(watcher->isTicking());
  scheduler.advance(10);
  settle();
  EXPECT_EQ(browser->asked.load(), 0);

  browser->supported = true;
  watcher->refreshActivation();
  settle();
  ASSERT_TRUE(watcher->isTicking());
  EXPECT_EQ(browser->asked.load(), 1);  // checked at once
  scheduler.advance(1);
  settle();
  EXPECT_EQ(browser->asked.load(), 2);  // then once a second

  // The block is switched off: no more ticks until a block is on again.
  store->deleteState(BlockTargetType::domain, "youtube.com/shorts");
  settle();
  EXPECT_FALSE(watcher->isTicking());
  scheduler.advance(10);
  settle();
  EXPECT_EQ(browser->asked.load(), 2);

  // A whole-site block is no path block.
  blockPath("youtube.com", indefiniteBlockEndDate);
  settle();
  EXPECT_FALSE(watcher->isTicking());
  blockPath("example.com/news", indefiniteBlockEndDate);
  settle();
  EXPECT_TRUE(watcher->isTicking());

  browser->supported = false;
  watcher->refreshActivation();
  settle();
  EXPECT_FALSE(watcher->isTicking());

  browser->supported = true;
  watcher->stop();
  blockPath("example.com/videos", indefiniteBlockEndDate);
  settle();
  EXPECT_FALSE(watcher->isStarted());
  EXPECT_FALSE(watcher->isTicking());
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(BrowserPathBlockActivationWatcherTest, StopsTickingWhenTheLastPathBlockEnds) {
  blockPath("youtube.com/shorts", clock.secondsSince1970() + 30);
  watcher->start();
  settle();
  ASSERT_TRUE(watcher->isTicking());
  scheduler.advance(20);
  settle();
  EXPECT_TRUE(watcher->isTicking());
  EXPECT_GE(browser->asked.load(), 2);
  scheduler.advance(11);
  settle();
  EXPECT_FALSE(watcher->isTicking());
  const int asked = browser->asked.load();
  scheduler.advance(60);
  settle();
  EXPECT_EQ(browser->asked.load(), asked);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(BrowserPathBlockActivationWatcherTest, DropsTicksWhileAPassIsUnderWay) {
  blockPath("youtube.com/shorts", indefiniteBlockEndDate);
  watcher->start();
  watcher->start();  // already started: no second timer, no second check
  settle();
  EXPECT_EQ(browser->asked.load(), 1);

  browser->setOpen(false);
  watcher->checkNow();
  ASSERT_TRUE(browser->waitUntilAsked(2));
  EXPECT_TRUE(watcher->isChecking());
  scheduler.advance(1);  // dropped, not queued
  watcher->checkNow();
  browser->setOpen(true);
  settle();
  EXPECT_EQ(browser->asked.load(), 2);
  EXPECT_FALSE(watcher->isChecking());
}

TEST_F(BrowserPathBlockActivationWatcherTest, StopClearsTheFlagAndLetsTheRunningPassFinish) {
  blockPath("youtube.com/shorts", indefiniteBlockEndDate);
  browser->setOpen(false);
  watcher->start();
  ASSERT_TRUE(watcher->waitForIdle(5000));  // the activation check
  QCoreApplication::processEvents();
  ASSERT_TRUE(browser->waitUntilAsked(1));
  watcher->stop();
  EXPECT_FALSE(watcher->isTicking());
  EXPECT_FALSE(watcher->isChecking());
  watcher->stop();  // stopping a stopped watcher only clears the flag
  browser->setOpen(true);
  settle();
  EXPECT_FALSE(watcher->isChecking());
  EXPECT_EQ(browser->asked.load(), 1);
}

TEST(BrowserPathBlockActivationWatcher, LiveWatcherStaysQuietWithoutABrowserBridge) {
  testing::TempDir dir;
  testing::ScopedEnv database("KELVRA_BLOCKING_DB_PATH", (dir / "blocking-rules.db").c_str());
  auto watcher = BrowserPathBlockActivationWatcher::createLive(std::make_shared<LinuxBrowserURLController>(
      std::make_shared<platform::DisconnectedBrowserBridge>(), [] { return std::optional<FrontApplication>(); },
      [] { return std::vector<platform::BrowserBridgeBrowserState>{}; }));
  watcher->start();
  ASSERT_TRUE(watcher->waitForIdle(5000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(watcher->isStarted());
  EXPECT_FALSE(watcher->isTicking());
  // Not even the database was asked.
  EXPECT_FALSE(std::filesystem::exists(dir / "blocking-rules.db"));
  watcher->stop();
}

}  // namespace
}  // namespace kelvra
