#include "platform/browser_bridge/browser_bridge_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "platform/browser_bridge/native_messaging.h"
#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

using namespace std::chrono_literals;

template <typename Condition>
bool waitForBridge(Condition condition, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// A browser host as the application sees it: framed JSON over the socket.
class TestHost {
 public:
  explicit TestHost(const std::filesystem::path& socket) : m_fd(connectToBridgeSocket(socket)) {}
  ~TestHost() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool connected() const { return m_fd >= 0; }
  void send(const nlohmann::json& message) { sendRaw(frameNativeMessage(message)); }
  void sendRaw(const std::string& bytes) { ASSERT_TRUE(writeAll(m_fd, bytes)); }
  // The next message, or a discarded value after the timeout or at the end.
  nlohmann::json receive(int timeoutMs = 5000) {
    for (;;) {
      auto next = m_reader.next();
      if (next.status == NativeMessageReader::Status::message) return next.message;
      pollfd fd{m_fd, POLLIN, 0};
      if (::poll(&fd, 1, timeoutMs) <= 0) return nlohmann::json::value_t::discarded;
      char buffer[4096];
      const auto got = ::read(m_fd, buffer, sizeof buffer);
      if (got <= 0) return nlohmann::json::value_t::discarded;
      m_reader.append(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
  }
  // True when the application closed this end.
  bool closedByPeer(int timeoutMs = 5000) {
    pollfd fd{m_fd, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return false;
    char byte;
    return ::read(m_fd, &byte, 1) == 0;
  }

 private:
  int m_fd;
  NativeMessageReader m_reader;
};

class BrowserBridgeServerTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::filesystem::path socket = dir / "run/kelvra/browser-bridge.sock";
  std::atomic<int> changes{0};
  std::unique_ptr<BrowserBridgeServer> server;

  void SetUp() override {
    BrowserBridgeServer::Options options;
    options.socketPath = socket;
    options.hostParent = [](pid_t) { return HostParent{4242, "Chromium"}; };
    server = std::make_unique<BrowserBridgeServer>(options);
    server->addChangeHandler([this] { ++changes; });
  }
};

TEST_F(BrowserBridgeServerTest, KeepsEachBrowsersLastReportAndAnswersRequests) {
  struct stat folder {};
  ASSERT_EQ(::stat(socket.parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  TestHost host(socket);
  ASSERT_TRUE(host.connected());
  ASSERT_TRUE(waitForBridge([&] { return server->connections().size() == 1; }));
  EXPECT_TRUE(waitForBridge([&] { return changes.load() == 1; }));
  const auto id = server->connections().front().id;
  EXPECT_EQ(server->connections().front().browser, "Chromium");
  EXPECT_EQ(server->connections().front().browserProcess, 4242);
  EXPECT_FALSE(server->connections().front().url.has_value());

  host.send({{"type", "hello"}, {"protocol", 1}});
  host.send({{"type", "tab"}, {"url", "https://example.com/videos"}, {"focused", true}});
  ASSERT_TRUE(waitForBridge([&] { return server->connections().front().url.has_value(); }));
  EXPECT_EQ(*server->connections().front().url, "https://example.com/videos");
  EXPECT_TRUE(server->connections().front().focused);
  EXPECT_GT(server->connections().front().reportedAt, 0);

  // A request carries an id; only the reply with that id answers it, and a
  // query's answer is a fresh report.
  auto answer = std::async(std::launch::async, [&] { return server->request(id, {{"type", "query"}}, 5); });
  const auto request = host.receive();
  ASSERT_EQ(request["type"], "query");
  host.send({{"type", "reply"}, {"id", request["id"].get<std::uint64_t>() + 100}, {"ok", true}});
  host.send({{"type", "reply"}, {"id", request["id"]}, {"ok", true}, {"url", "https://example.com/"}, {"focused", false}});
  EXPECT_EQ(answer.get()["url"], "https://example.com/");
  EXPECT_EQ(*server->connections().front().url, "https://example.com/");
  EXPECT_FALSE(server->connections().front().focused);

  // No answer: the request times out.
  try {
    server->request(id, {{"type", "query"}}, 0.05);
    FAIL() << "expected a timeout";
  } catch (const BrowserBridgeError& error) {
    EXPECT_EQ(error.kind(), BrowserBridgeError::Kind::timedOut);
  }
}

// The extension says whether the browser lets it run in private windows,
// with its hello and again with its reports (the browser may change it);
// anything but a Boolean is not an answer. A new answer is a change the
// handlers hear of (the blocking screen shows it); a repeated one is not.
TEST_F(BrowserBridgeServerTest, PassesOnWhetherTheExtensionReachesPrivateWindows) {
  std::atomic<int> removedCalls{0};
  server->removeChangeHandler(server->addChangeHandler([&] { ++removedCalls; }));
  auto host = std::make_unique<TestHost>(socket);
  ASSERT_TRUE(waitForBridge([&] { return server->connections().size() == 1; }));
  ASSERT_TRUE(waitForBridge([&] { return changes.load() == 1; }));
  const auto privateWindows = [&] { return server->connections().front().privateWindows; };
  EXPECT_FALSE(privateWindows().has_value());

  host->send({{"type", "hello"}, {"protocol", 1}, {"privateWindows", false}});
  ASSERT_TRUE(waitForBridge([&] { return privateWindows().has_value(); }));
  EXPECT_EQ(privateWindows(), false);
  EXPECT_TRUE(waitForBridge([&] { return changes.load() == 2; }));

  host->send({{"type", "tab"}, {"url", "https://example.com/a"}, {"privateWindows", "yes"}});
  host->send({{"type", "tab"}, {"url", "https://example.com/b"}, {"privateWindows", true}});
  ASSERT_TRUE(waitForBridge([&] { return server->connections().front().url == "https://example.com/b"; }));
  EXPECT_EQ(privateWindows(), true);
  host->send({{"type", "tab"}, {"url", "https://example.com/c"}, {"privateWindows", true}});
  ASSERT_TRUE(
      waitForBridge([&] { return server->connections().front().url == "https://example.com/c"; }));
  // Handlers are told in order: the leaving comes after any change before it.
  host.reset();
  ASSERT_TRUE(waitForBridge([&] { return server->connections().empty(); }));
  EXPECT_TRUE(waitForBridge([&] { return changes.load() >= 4; }));
  EXPECT_EQ(changes.load(), 4);
  EXPECT_EQ(removedCalls.load(), 0);
}

TEST_F(BrowserBridgeServerTest, AWaitingRequestEndsWhenTheBrowserGoes) {
  auto host = std::make_unique<TestHost>(socket);
  ASSERT_TRUE(waitForBridge([&] { return server->connections().size() == 1; }));
  const auto id = server->connections().front().id;
  auto answer = std::async(std::launch::async, [&] { return server->request(id, {{"type", "query"}}, 30); });
  ASSERT_FALSE(host->receive().is_discarded());
  host.reset();
  try {
    answer.get();
    FAIL() << "expected the request to fail";
  } catch (const BrowserBridgeError& error) {
    EXPECT_EQ(error.kind(), BrowserBridgeError::Kind::disconnected);
  }
  EXPECT_TRUE(server->connections().empty());
  // The change is told after the waiting request is woken.
  EXPECT_TRUE(waitForBridge([&] { return changes.load() == 2; }));
  EXPECT_THROW(server->request(id, {{"type", "query"}}, 1), BrowserBridgeError);
}

TEST_F(BrowserBridgeServerTest, BadInputIsRefusedWithoutLosingTheConnection) {
  TestHost host(socket);
  ASSERT_TRUE(waitForBridge([&] { return server->connections().size() == 1; }));
  host.sendRaw(std::string("\x05\x00\x00\x00{nope", 9));
  host.send({{"type", "tab"}, {"url", 42}});
  // An address past the limit keeps host and path; one still too long is none.
  const std::string longPath(kMaxBridgeAddressBytes, 'p');
  host.send({{"type", "tab"}, {"url", "https://example.com/videos?q=" + longPath}});
  ASSERT_TRUE(waitForBridge([&] { return server->connections().front().url.has_value(); }));
  EXPECT_EQ(*server->connections().front().url, "https://example.com/videos");
  host.send({{"type", "tab"}, {"url", "https://example.com/" + longPath}});
  ASSERT_TRUE(waitForBridge([&] { return !server->connections().front().url.has_value(); }));

  // A length over the limit ends the connection.
  host.sendRaw(std::string("\xff\xff\xff\x7f", 4));
  EXPECT_TRUE(host.closedByPeer());
  EXPECT_TRUE(waitForBridge([&] { return server->connections().empty(); }));
}

TEST(BrowserBridgeServerPeerTest, RefusesPeersOfAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  // The private folder alone keeps other users out; to reach the peer check
  // the other user must get through, so this socket lives in a folder they
  // can enter (the test's own world is private).
  char folder[] = "/tmp/kelvra-bridge-peer.XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  ::chmod(folder, 0711);
  const std::filesystem::path socket = std::filesystem::path(folder) / "kelvra" / "browser-bridge.sock";
  int changes = 0;
  {
    BrowserBridgeServer::Options options;
    options.socketPath = socket;
    BrowserBridgeServer server(options);
    server.addChangeHandler([&] { ++changes; });
    ::chmod(socket.parent_path().c_str(), 0711);
    ::chmod(socket.c_str(), 0777);
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
      const int fd = connectToBridgeSocket(socket);
      if (fd < 0) ::_exit(4);
      // The server closes it at once.
      char byte;
      pollfd wait{fd, POLLIN, 0};
      const bool closed = ::poll(&wait, 1, 5000) == 1 && ::read(fd, &byte, 1) == 0;
      ::_exit(closed ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(server.connections().empty());
    EXPECT_EQ(server.refusedPeers(), 1);
    EXPECT_EQ(changes, 0);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(BrowserBridgeServerTest, OneServerPerSocketAndAStaleSocketIsReplaced) {
  BrowserBridgeServer::Options options;
  options.socketPath = socket;
  EXPECT_THROW(BrowserBridgeServer{options}, std::system_error);
  server.reset();
  EXPECT_FALSE(std::filesystem::exists(socket));
  // A socket file nobody answers on (a crash) is taken over.
  const int stale = listenOnBridgeSocket(socket);
  ::close(stale);
  ASSERT_TRUE(std::filesystem::exists(socket));
  server = std::make_unique<BrowserBridgeServer>(options);
  TestHost host(socket);
  EXPECT_TRUE(waitForBridge([&] { return server->connections().size() == 1; }));
}

TEST(BrowserBridgeHostParentTest, NamesTheBrowserThatStartedTheHost) {
  testing::TempDir proc;
  std::filesystem::create_directories(proc / "300");
  std::filesystem::create_directories(proc / "200");
  // The command may hold blanks and brackets; the parent follows the last ')'.
  testing::writeFile(proc / "300/stat", "300 (kelvra-br) (x)) S 200 300 300 0 -1\n");
  std::filesystem::create_symlink("/usr/lib/chromium/chromium", proc / "200/exe");
  const auto parent = hostParentOf(300, proc.path());
  ASSERT_TRUE(parent.has_value());
  EXPECT_EQ(parent->pid, 200);
  EXPECT_EQ(parent->browser, "Chromium");
  EXPECT_FALSE(hostParentOf(999, proc.path()).has_value());

  for (const auto& [executable, browser] : std::vector<std::pair<std::string, std::string>>{
           {"/opt/google/chrome/chrome", "Google Chrome"},
           {"/opt/brave.com/brave/brave", "Brave Browser"},
           {"/opt/microsoft/msedge/msedge", "Microsoft Edge"},
           {"/opt/vivaldi/vivaldi-bin", "Vivaldi"},
           {"/usr/lib/firefox-esr/firefox-esr", "Firefox"},
           {"/usr/lib/chromium/chromium (deleted)", "Chromium"},
           {"/usr/bin/python3", ""},
       }) {
    EXPECT_EQ(browserOfExecutable(executable), browser) << executable;
  }
}

}  // namespace
}  // namespace kelvra::platform
