// A real Chromium with the bridge extension, the real host and the
// application's side (bridge socket, tab controller, path-block enforcer and
// its watcher) against a local web server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "blocking/enforcement/browser_path_block_activation_watcher.h"
#include "blocking/enforcement/linux_browser_url_controller.h"
#include "platform/browser_bridge/browser_bridge_server.h"
#include "platform/browser_bridge/browser_bridge_setup.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Answers every GET on 127.0.0.1 with a small page and notes when each path
// was first asked for.
class PageServer {
 public:
  PageServer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_fd, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  ~PageServer() {
    m_stopping = true;
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    m_thread.join();
  }
  int port() const { return m_port; }
  std::optional<Clock::time_point> requested(const std::string& path) {
    std::lock_guard lock(m_mutex);
    for (const auto& [seen, at] : m_requests) {
      if (seen == path) return at;
    }
    return std::nullopt;
  }
  void forget() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
  }

 private:
  void serve() {
    while (!m_stopping) {
      const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      char buffer[8192];
      const auto got = ::recv(client, buffer, sizeof buffer - 1, 0);
      if (got > 0) {
        buffer[got] = '\0';
        char path[2048] = {0};
        if (std::sscanf(buffer, "GET %2047s ", path) == 1) {
          std::lock_guard lock(m_mutex);
          m_requests.emplace_back(path, Clock::now());
        }
        const std::string body = "<!doctype html><title>page</title><p>" + std::string(path) + "</p>";
        const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        [[maybe_unused]] const auto sent = ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
      }
      ::close(client);
    }
  }

  int m_fd = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::mutex m_mutex;
  std::vector<std::pair<std::string, Clock::time_point>> m_requests;
  std::thread m_thread;
};

// Chromium in a process group of its own, ended with everything it started.
class Chromium {
 public:
  static bool available() { return ::access(kChromium, X_OK) == 0; }

  explicit Chromium(fs::path profile) : m_profile(std::move(profile)) { m_pid = spawn("about:blank"); }
  ~Chromium() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGTERM);
    for (int i = 0; i < 100 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(-m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  // Opens an address in the running browser, as a person or a link would.
  void open(const std::string& url) {
    const pid_t opener = spawn(url);
    ::waitpid(opener, nullptr, 0);
  }

 private:
  static constexpr const char* kChromium = "/usr/bin/chromium";

  pid_t spawn(const std::string& url) {
    const std::string profile = "--user-data-dir=" + m_profile.string();
    const std::string extension = "--load-extension=" KELVRA_BROWSER_BRIDGE_CHROMIUM_EXTENSION;
    std::vector<std::string> arguments{kChromium, "--no-sandbox", "--no-first-run", "--disable-background-networking",
                                       "--disable-component-update", "--disable-sync",
                                       "--disable-features=DisableLoadExtensionCommandLineSwitch",
                                       "--password-store=basic", profile, extension, url};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, m_pid > 0 ? m_pid : 0);
      std::vector<char*> argv;
      for (auto& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      if (std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(126);
      ::execv(kChromium, argv.data());
      ::_exit(127);
    }
    return pid;
  }

  fs::path m_profile;
  pid_t m_pid = 0;
};

// JavaScript's encodeURIComponent.
std::string percentEncoded(const std::string& text) {
  static const std::string kept = "-_.!~*'()";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || kept.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

class BrowserBridgeEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Chromium::available()) GTEST_SKIP() << "Chromium is not installed";
  }

  std::optional<std::string> tabAddress() {
    const auto connections = bridge->connections();
    if (connections.empty()) return std::nullopt;
    return connections.front().url;
  }
  // Pumps the watcher's timers until the tab shows an address that passes.
  template <typename Predicate>
  bool waitForTab(Predicate predicate, qint64 timeoutMs) {
    return testing::waitUntil(
        [&] {
          const auto url = tabAddress();
          return url && predicate(*url);
        },
        timeoutMs);
  }

  testing::TempDir dir;
  PageServer pages;
  std::shared_ptr<BlockRuleStore> store = std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
  std::shared_ptr<platform::BrowserBridgeServer> bridge =
      std::make_shared<platform::BrowserBridgeServer>(platform::BrowserBridgeServer::Options{});
};

TEST_F(BrowserBridgeEndToEndTest, APathBlockSendsTheTabToTheBlockedPageAndNothingElse) {
  // The host manifest in the profile, pinned to our extension.
  const fs::path profile = dir / "profile";
  fs::create_directories(profile / "NativeMessagingHosts");
  testing::writeFile(profile / "NativeMessagingHosts" / platform::BrowserBridgeSetup::manifestFileName(),
                     platform::BrowserBridgeSetup::manifestText(platform::BrowserBridgeFamily::chromium,
                                                                KELVRA_BROWSER_HOST_EXECUTABLE));

  BlockState state;
  state.target = {BlockTargetType::domain, "127.0.0.1/videos", std::nullopt};
  state.blockedUntil = indefiniteBlockEndDate;
  store->upsertState(state);

  auto controller = std::make_shared<LinuxBrowserURLController>(
      bridge, [] { return std::optional<FrontApplication>(FrontApplication{"chromium", "Chromium", std::nullopt}); },
      [] { return std::vector<platform::BrowserBridgeBrowserState>{}; });
  BrowserPathBlockActivationWatcher watcher(
      std::make_shared<BrowserPathBlockEnforcer>(store, controller, kelvra::Clock::system()));
  bridge->setChangeHandler([&watcher] { watcher.requestRefresh(); });
  watcher.start();
  EXPECT_FALSE(watcher.isTicking());  // no browser yet: nothing to do

  Chromium chromium(profile);
  ASSERT_TRUE(testing::waitUntil([&] { return !bridge->connections().empty(); }, 60000))
      << "the extension never connected";
  EXPECT_EQ(bridge->connections().front().browser, "Chromium");
  ASSERT_TRUE(testing::waitUntil([&] { return watcher.isTicking(); }));

  const std::string site = "http://127.0.0.1:" + std::to_string(pages.port());
  // The extension shows the enforcer's page through a page of its own.
  const std::string blockedPage = std::string("chrome-extension://") + platform::kBrowserBridgeChromiumExtensionId +
                                  "/blocked.html#" +
                                  percentEncoded(BrowserPathBlockEnforcer(store, controller, kelvra::Clock::system())
                                                     .blockedPageURL("127.0.0.1/videos", indefiniteBlockEndDate));
  const auto isBlockedPage = [&](const std::string& url) { return url == blockedPage; };

  // The blocked path ends on the blocked page within 3 seconds.
  chromium.open(site + "/videos/intro");
  ASSERT_TRUE(waitForTab(isBlockedPage, 15000)) << "the tab shows " << tabAddress().value_or("nothing");
  const auto blockedAt = Clock::now();
  const auto requested = pages.requested("/videos/intro");
  ASSERT_TRUE(requested);
  const auto delay = std::chrono::duration<double>(blockedAt - *requested).count();
  std::printf("[ DELAY    ] navigation to blocked page: %.2f s\n", delay);
  EXPECT_LT(delay, 3.0);

  // Another path on the same host stays open.
  chromium.open(site + "/articles");
  ASSERT_TRUE(waitForTab([&](const std::string& url) { return url == site + "/articles"; }, 15000));
  testing::pumpFor(2500);  // two ticks and more
  EXPECT_EQ(tabAddress(), site + "/articles");

  // Switched off: the blocked path stays open too, and the watcher rests.
  store->deleteState(BlockTargetType::domain, "127.0.0.1/videos");
  ASSERT_TRUE(testing::waitUntil([&] { return !watcher.isTicking(); }));
  chromium.open(site + "/videos/intro");
  ASSERT_TRUE(waitForTab([&](const std::string& url) { return url == site + "/videos/intro"; }, 15000));
  testing::pumpFor(2500);
  EXPECT_EQ(tabAddress(), site + "/videos/intro");
  watcher.stop();
}

}  // namespace
}  // namespace kelvra
