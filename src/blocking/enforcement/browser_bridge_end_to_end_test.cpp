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
#include <QScopeGuard>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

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
// was first asked for. Each connection is served on its own thread: a
// browser opens speculative connections that send nothing for a while, and a
// request must not wait behind one of them.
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
    {
      // Wakes the connections still waiting for a request.
      std::lock_guard lock(m_mutex);
      for (const int client : m_clients) ::shutdown(client, SHUT_RDWR);
    }
    for (auto& connection : m_connections) connection.join();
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
      std::lock_guard lock(m_mutex);
      m_clients.insert(client);
      m_connections.emplace_back([this, client] { answer(client); });
    }
  }

  void answer(int client) {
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
    std::lock_guard lock(m_mutex);
    m_clients.erase(client);
    ::close(client);
  }

  int m_fd = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::mutex m_mutex;
  std::vector<std::pair<std::string, Clock::time_point>> m_requests;
  std::set<int> m_clients;
  std::vector<std::thread> m_connections;
  std::thread m_thread;
};

// Firefox gives an extension a random address per profile unless told one.
constexpr const char* kFirefoxExtensionUuid = "6f3a1c2e-0b7d-4e59-9a41-2c8d5e7f9b10";

// A real browser with our extension and host manifest in a private profile,
// in a process group of its own, ended with everything it started.
class RealBrowser {
 public:
  enum class Kind { chromium, firefox };

  static const char* executable(Kind kind) {
    return kind == Kind::chromium ? "/usr/bin/chromium" : "/usr/bin/firefox-esr";
  }
  static bool available(Kind kind) { return ::access(executable(kind), X_OK) == 0; }

  RealBrowser(Kind kind, fs::path folder) : m_kind(kind), m_folder(std::move(folder)) {
    prepare();
    m_pid = spawn("about:blank");
  }
  ~RealBrowser() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGTERM);
    for (int i = 0; i < 100 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  // Opens an address in the running browser, as a person or a link would.
  void open(const std::string& url) {
    const pid_t opener = spawn(url);
    ::waitpid(opener, nullptr, 0);
  }
  // Where the extension shows kelvra's blocked page.
  std::string extensionPage() const {
    return m_kind == Kind::chromium
               ? std::string("chrome-extension://") + platform::kBrowserBridgeChromiumExtensionId + "/blocked.html"
               : std::string("moz-extension://") + kFirefoxExtensionUuid + "/blocked.html";
  }

 private:
  fs::path profile() const { return m_folder / "profile"; }
  fs::path home() const { return m_folder / "home"; }

  void prepare() {
    if (m_kind == Kind::chromium) {
      // Chromium reads host manifests from its profile, too.
      fs::create_directories(profile() / "NativeMessagingHosts");
      testing::writeFile(profile() / "NativeMessagingHosts" / platform::BrowserBridgeSetup::manifestFileName(),
                         platform::BrowserBridgeSetup::manifestText(platform::BrowserBridgeFamily::chromium,
                                                                    KELVRA_BROWSER_HOST_EXECUTABLE));
      return;
    }
    // Firefox reads them from the home folder only: a private one, set up
    // the way Install browser bridge does it. The unpacked extension comes
    // in through a file naming its folder; ESR accepts it unsigned.
    fs::create_directories(home() / ".mozilla" / "firefox");
    platform::BrowserBridgeSetup({home(), home() / ".config", KELVRA_BROWSER_HOST_EXECUTABLE,
                                  [](const std::string& name) { return name == "firefox-esr"; }})
        .install();
    fs::create_directories(profile() / "extensions");
    testing::writeFile(profile() / "extensions" / platform::kBrowserBridgeFirefoxExtensionId,
                       KELVRA_BROWSER_BRIDGE_FIREFOX_EXTENSION);
    // user.js holds JavaScript string literals: the map is JSON inside one.
    const std::string uuids = std::string(R"({\")") + platform::kBrowserBridgeFirefoxExtensionId + R"(\":\")" +
                              kFirefoxExtensionUuid + R"(\"})";
    testing::writeFile(profile() / "user.js", R"(user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("extensions.enabledScopes", 15);
user_pref("extensions.update.enabled", false);
user_pref("extensions.webextensions.uuids", ")" + uuids + R"(");
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("app.normandy.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.safebrowsing.update.enabled", false);
)");
  }

  std::vector<std::string> arguments(const std::string& url) const {
    if (m_kind == Kind::firefox) return {executable(m_kind), "--profile", profile().string(), url};
    return {executable(m_kind),
            "--no-sandbox",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-features=DisableLoadExtensionCommandLineSwitch",
            "--password-store=basic",
            "--user-data-dir=" + profile().string(),
            "--load-extension=" KELVRA_BROWSER_BRIDGE_CHROMIUM_EXTENSION,
            url};
  }

  pid_t spawn(const std::string& url) {
    auto args = arguments(url);
    const std::string homeVariable = "HOME=" + home().string();
    const std::string configVariable = "XDG_CONFIG_HOME=" + (home() / ".config").string();
    std::fflush(nullptr);  // else the child would print what is still buffered
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, m_pid > 0 ? m_pid : 0);
      if (m_kind == Kind::firefox) {
        ::putenv(const_cast<char*>(homeVariable.c_str()));
        ::putenv(const_cast<char*>(configVariable.c_str()));
      }
      std::vector<char*> argv;
      for (auto& argument : args) argv.push_back(argument.data());
      argv.push_back(nullptr);
      if (std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(126);
      if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  Kind m_kind;
  fs::path m_folder;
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

struct BrowserUnderTest {
  RealBrowser::Kind kind;
  const char* name;             // as the bridge reports it
  const char* frontIdentifier;  // as the front-window source names it
  const char* frontName;
};

class BrowserBridgeEndToEndTest : public ::testing::TestWithParam<BrowserUnderTest> {
 protected:
  void SetUp() override {
    if (!RealBrowser::available(GetParam().kind)) GTEST_SKIP() << GetParam().name << " is not installed";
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

TEST_P(BrowserBridgeEndToEndTest, APathBlockSendsTheTabToTheBlockedPageAndNothingElse) {
  const auto& browser = GetParam();
  BlockState state;
  state.target = {BlockTargetType::domain, "127.0.0.1/videos", std::nullopt};
  state.blockedUntil = indefiniteBlockEndDate;
  store->upsertState(state);

  auto controller = std::make_shared<LinuxBrowserURLController>(
      bridge, [&browser] {
        return std::optional<FrontApplication>(
            FrontApplication{browser.frontIdentifier, browser.frontName, std::nullopt});
      },
      [] { return std::vector<platform::BrowserBridgeBrowserState>{}; });
  BrowserPathBlockActivationWatcher watcher(
      std::make_shared<BrowserPathBlockEnforcer>(store, controller, kelvra::Clock::system()));
  const auto listener = controller->addChangeListener([&watcher] { watcher.requestRefresh(); });
  const auto stopListening = qScopeGuard([&] { controller->removeChangeListener(listener); });
  watcher.start();
  EXPECT_FALSE(watcher.isTicking());  // no browser yet: nothing to do

  RealBrowser web(browser.kind, dir / "browser");
  ASSERT_TRUE(testing::waitUntil([&] { return !bridge->connections().empty(); }, 60000))
      << "the extension never connected";
  EXPECT_EQ(bridge->connections().front().browser, browser.name);
  // The extension says whether it may run in private windows; a loaded
  // extension may not until the person allows it.
  ASSERT_TRUE(testing::waitUntil([&] { return bridge->connections().front().privateWindows.has_value(); }))
      << "the extension did not say whether it reaches private windows";
  EXPECT_EQ(controller->connectedBrowsers(), (std::vector<ConnectedBrowser>{{browser.name, false}}));
  ASSERT_TRUE(testing::waitUntil([&] { return watcher.isTicking(); }));

  const std::string site = "http://127.0.0.1:" + std::to_string(pages.port());
  // The extension shows the enforcer's page through a page of its own.
  const std::string blockedPage = web.extensionPage() + "#" +
                                  percentEncoded(BrowserPathBlockEnforcer(store, controller, kelvra::Clock::system())
                                                     .blockedPageURL("127.0.0.1/videos", indefiniteBlockEndDate));
  const auto isBlockedPage = [&](const std::string& url) { return url == blockedPage; };

  // The blocked path ends on the blocked page. How soon is a figure to
  // watch (about a second, the watcher's interval), printed, not asserted.
  web.open(site + "/videos/intro");
  ASSERT_TRUE(waitForTab(isBlockedPage, 15000)) << "the tab shows " << tabAddress().value_or("nothing");
  const auto blockedAt = Clock::now();
  const auto requested = pages.requested("/videos/intro");
  ASSERT_TRUE(requested);
  std::printf("[ DELAY    ] %s: navigation to blocked page %.2f s\n", browser.name,
              std::chrono::duration<double>(blockedAt - *requested).count());
  std::fflush(stdout);

  // Another path on the same host stays open.
  web.open(site + "/articles");
  ASSERT_TRUE(waitForTab([&](const std::string& url) { return url == site + "/articles"; }, 15000));
  testing::pumpFor(2500);  // two ticks and more
  EXPECT_EQ(tabAddress(), site + "/articles");

  // Switched off: the blocked path stays open too, and the watcher rests.
  store->deleteState(BlockTargetType::domain, "127.0.0.1/videos");
  ASSERT_TRUE(testing::waitUntil([&] { return !watcher.isTicking(); }));
  web.open(site + "/videos/intro");
  ASSERT_TRUE(waitForTab([&](const std::string& url) { return url == site + "/videos/intro"; }, 15000));
  testing::pumpFor(2500);
  EXPECT_EQ(tabAddress(), site + "/videos/intro");
  watcher.stop();
}

INSTANTIATE_TEST_SUITE_P(Browsers, BrowserBridgeEndToEndTest,
                         ::testing::Values(BrowserUnderTest{RealBrowser::Kind::chromium, "Chromium", "chromium",
                                                            "Chromium"},
                                           BrowserUnderTest{RealBrowser::Kind::firefox, "Firefox", "firefox-esr",
                                                            "Firefox ESR"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvra
