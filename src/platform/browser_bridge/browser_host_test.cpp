#include "platform/browser_bridge/browser_host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/browser_bridge/browser_bridge_server.h"
#include "platform/browser_bridge/native_messaging.h"
#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

using namespace std::chrono_literals;

// The browser's ends of the host's standard streams.
struct BrowserPipes {
  int toHost[2] = {-1, -1};
  int fromHost[2] = {-1, -1};
  NativeMessageReader reader;
  BrowserPipes() {
    EXPECT_EQ(::pipe(toHost), 0);
    EXPECT_EQ(::pipe(fromHost), 0);
  }
  ~BrowserPipes() {
    for (int fd : {toHost[0], toHost[1], fromHost[0], fromHost[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  void closeInput() {
    ::close(toHost[1]);
    toHost[1] = -1;
  }
  nlohmann::json receive() {
    for (;;) {
      auto next = reader.next();
      if (next.status == NativeMessageReader::Status::message) return next.message;
      pollfd fd{fromHost[0], POLLIN, 0};
      if (::poll(&fd, 1, 5000) <= 0) return nlohmann::json::value_t::discarded;
      char buffer[4096];
      const auto got = ::read(fromHost[0], buffer, sizeof buffer);
      if (got <= 0) return nlohmann::json::value_t::discarded;
      reader.append(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
  }
};

template <typename Condition>
bool waitForRelay(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class BrowserHostTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::filesystem::path socket = dir / "kelvra/browser-bridge.sock";
  BrowserPipes browser;

  std::future<int> startHost() {
    return std::async(std::launch::async, [this] {
      return runBrowserHost(browser.toHost[0], browser.fromHost[1], socket);
    });
  }
  // The application asks the extension and the browser answers "ok": the
  // request as the browser saw it, and the reply as the application got it.
  std::pair<nlohmann::json, nlohmann::json> askAndAnswer(BrowserBridgeServer& app, std::uint64_t id,
                                                         nlohmann::json request) {
    auto answer = std::async(std::launch::async, [&] { return app.request(id, request, 5); });
    const auto seen = browser.receive();
    const auto reply = seen.is_object()
                           ? nlohmann::json{{"type", "reply"}, {"id", seen["id"]}, {"ok", true}}
                           : nlohmann::json{{"type", "reply"}};
    EXPECT_TRUE(writeAll(browser.toHost[1], frameNativeMessage(reply)));
    return {seen, answer.get()};
  }
  std::unique_ptr<BrowserBridgeServer> startApp() {
    BrowserBridgeServer::Options options;
    options.socketPath = socket;
    options.hostParent = [](pid_t) { return HostParent{1, "Chromium"}; };
    return std::make_unique<BrowserBridgeServer>(options);
  }
};

TEST_F(BrowserHostTest, ExitsAtOnceWhenTheApplicationIsNotRunning) {
  EXPECT_EQ(startHost().get(), 1);
}

TEST_F(BrowserHostTest, RelaysBothWaysAndRefusesMalformedMessages) {
  auto app = startApp();
  auto host = startHost();
  ASSERT_TRUE(waitForRelay([&] { return app->connections().size() == 1; }));
  const auto id = app->connections().front().id;

  ASSERT_TRUE(writeAll(browser.toHost[1], std::string("\x03\x00\x00\x00{{{", 7)));
  ASSERT_TRUE(writeAll(browser.toHost[1],
                       frameNativeMessage({{"type", "tab"}, {"url", "https://example.com/a"}})));
  ASSERT_TRUE(
      waitForRelay([&] { return app->connections().front().url == "https://example.com/a"; }));

  const auto [request, answer] =
      askAndAnswer(*app, id, {{"type", "navigate"}, {"url", "data:text/html;charset=utf-8,x"}});
  EXPECT_EQ(request["type"], "navigate");
  EXPECT_EQ(answer["ok"], true);

  // The browser closes the port: the host ends, and the application sees
  // the browser go.
  browser.closeInput();
  EXPECT_EQ(host.get(), 0);
  EXPECT_TRUE(waitForRelay([&] { return app->connections().empty(); }));
}

// Valid messages under 1 MiB that a re-serialising relay would break: numbers
// in exponent form that grow past 1 MiB when written out again, and arrays
// nested deeper than any recursion survives. The host relays the first as it
// came, refuses the second, and goes on with the next message.
TEST_F(BrowserHostTest, SurvivesExponentHeavyAndDeeplyNestedMessages) {
  auto app = startApp();
  auto host = startHost();
  ASSERT_TRUE(waitForRelay([&] { return app->connections().size() == 1; }));

  std::string exponents = R"({"type":"tab","url":"https://example.com/big","n":[)";
  while (exponents.size() < 800'000) exponents += "1e5,";
  exponents += "1e5]}";
  ASSERT_GT(nlohmann::json::parse(exponents).dump().size(), kMaxNativeMessageBytes);
  ASSERT_TRUE(writeAll(browser.toHost[1], frameNativeMessageText(exponents)));
  ASSERT_TRUE(
      waitForRelay([&] { return app->connections().front().url == "https://example.com/big"; }));

  const std::string nested = R"({"type":"tab","url":"https://example.com/deep","a":)" +
                             std::string(400'000, '[') + std::string(400'000, ']') + "}";
  ASSERT_TRUE(writeAll(browser.toHost[1], frameNativeMessageText(nested)));
  ASSERT_TRUE(writeAll(browser.toHost[1],
                       frameNativeMessage({{"type", "tab"}, {"url", "https://example.com/next"}})));
  ASSERT_TRUE(
      waitForRelay([&] { return app->connections().front().url == "https://example.com/next"; }));

  // Still relaying the other way too.
  const auto [request, answer] =
      askAndAnswer(*app, app->connections().front().id, {{"type", "query"}});
  EXPECT_EQ(request["type"], "query");
  EXPECT_EQ(answer["ok"], true);

  browser.closeInput();
  EXPECT_EQ(host.get(), 0);
}

TEST_F(BrowserHostTest, AnOversizedMessageEndsTheRelay) {
  auto app = startApp();
  auto host = startHost();
  ASSERT_TRUE(waitForRelay([&] { return app->connections().size() == 1; }));
  ASSERT_TRUE(writeAll(browser.toHost[1], std::string("\x01\x00\x10\x00", 4)));  // 1 MiB + 1
  EXPECT_EQ(host.get(), 2);
  EXPECT_TRUE(waitForRelay([&] { return app->connections().empty(); }));
}

TEST_F(BrowserHostTest, EndsWhenTheApplicationQuits) {
  auto app = startApp();
  auto host = startHost();
  ASSERT_TRUE(waitForRelay([&] { return app->connections().size() == 1; }));
  app.reset();
  EXPECT_EQ(host.get(), 0);
}

}  // namespace
}  // namespace kelvra::platform
