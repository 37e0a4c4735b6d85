#include "web_history/website_favicon_provider.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"

namespace kelvra::web_history {
namespace {

using kelvra::testing::waitUntil;

namespace fs = std::filesystem;

const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

// A tiny HTTP/1.1 server on 127.0.0.1 only. Anything that is not a GET
// (such as a TLS handshake meant for an https candidate) is dropped.
class LoopbackHttpServer : public QObject {
 public:
  struct Route {
    int status = 200;
    QByteArray type;
    QByteArray body;
    bool hang = false;
  };

  LoopbackHttpServer() {
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_buffers.remove(socket);  // a new socket may reuse a freed one's address
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
      }
    });
  }
  quint16 port() const { return m_server.serverPort(); }

  QMap<QByteArray, Route> routes;
  QList<QByteArray> log;  // request paths, "<not http>" for other traffic

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (!buffer.startsWith("GET ")) {
      if (buffer.size() >= 4) {
        log.append("<not http>");
        socket->abort();
      }
      return;
    }
    if (!buffer.contains("\r\n\r\n")) return;
    const QByteArray path = buffer.split(' ').value(1);
    log.append(path);
    const Route route = routes.value(path, Route{404, "text/plain", "missing", false});
    if (route.hang) return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
    if (!route.type.isEmpty()) response += "Content-Type: " + route.type + "\r\n";
    response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(response + route.body);
    socket->disconnectFromHost();
  }

  QTcpServer m_server;
  QMap<QTcpSocket*, QByteArray> m_buffers;
};

class FaviconProviderTest : public ::testing::Test {
 protected:
  WebsiteFaviconProvider::Options options(int candidateTimeoutMs = 5000) {
    WebsiteFaviconProvider::Options options;
    options.local = local;
    // The real candidate list, every request sent to the loopback server.
    options.candidates = [this](const std::string& key) {
      std::vector<QUrl> urls;
      for (const auto& text : favicon::remoteCandidateURLs(key)) {
        QUrl url(QString::fromStdString(text));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(server.port());
        urls.push_back(url);
      }
      return urls;
    };
    options.requestTimeoutMs = candidateTimeoutMs;
    options.candidateTimeoutMs = candidateTimeoutMs;
    return options;
  }
  std::optional<QByteArray> lookup(WebsiteFaviconProvider& provider, const QString& host) {
    std::optional<QByteArray> result;
    provider.favicon(host, [&](QByteArray bytes) { result = bytes; });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result;
  }
  int httpRequests() const {
    int count = 0;
    for (const auto& entry : server.log) count += entry.startsWith("/") ? 1 : 0;
    return count;
  }

  kelvra::testing::TempDir dir;
  std::shared_ptr<FaviconLocalSources> local =
      std::make_shared<FaviconLocalSources>(dir.path() / "favicons", std::vector<fs::path>{});
  LoopbackHttpServer server;
};

TEST_F(FaviconProviderTest, HtmlIsRejectedAndAPngIsKnownByItsSignature) {
  server.routes["/favicon.ico"] = {200, "text/html", "<html>Not here</html>"};
  server.routes["/apple-touch-icon.png"] = {200, "application/octet-stream", kPng};
  WebsiteFaviconProvider provider(options());
  EXPECT_EQ(lookup(provider, QStringLiteral("Example.TEST.")), kPng);
  // The https candidates are tried first (the TLS handshakes reach the
  // plain server as non-HTTP traffic), then plain http in candidate order.
  ASSERT_FALSE(server.log.isEmpty());
  EXPECT_EQ(server.log.first(), "<not http>");
  EXPECT_GE(server.log.count("<not http>"), 6);
  const auto firstGet = std::find_if(server.log.begin(), server.log.end(),
                                     [](const QByteArray& entry) { return entry.startsWith("/"); });
  ASSERT_NE(firstGet, server.log.end());
  ASSERT_NE(firstGet + 1, server.log.end());
  EXPECT_EQ(*firstGet, "/favicon.ico");
  EXPECT_EQ(*(firstGet + 1), "/apple-touch-icon.png");

  // Cached: the next lookup asks nobody, and the file lands on disk 0600.
  const int before = httpRequests();
  EXPECT_EQ(lookup(provider, QStringLiteral("https://example.test/some/page")), kPng);
  EXPECT_EQ(httpRequests(), before);
  QThreadPool::globalInstance()->waitForDone(5000);
  EXPECT_EQ(kelvra::testing::permissionsOf(local->cacheFile("example.test")), 0600u);
}

TEST_F(FaviconProviderTest, OversizedIconsAreRefused) {
  server.routes["/favicon.ico"] = {200, "image/png", QByteArray(int(favicon::kMaxIconBytes) + 1, 'x')};
  server.routes["/apple-touch-icon.png"] = {200, "image/png", kPng};
  WebsiteFaviconProvider provider(options());
  EXPECT_EQ(lookup(provider, QStringLiteral("big.test")), kPng);
}

TEST_F(FaviconProviderTest, ACandidateThatHangsTimesOut) {
  server.routes["/favicon.ico"] = {200, "", "", true};
  server.routes["/apple-touch-icon.png"] = {200, "image/x-icon", "ICON"};
  WebsiteFaviconProvider provider(options(400));
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(lookup(provider, QStringLiteral("slow.test")), QByteArray("ICON"));
  EXPECT_LT(timer.elapsed(), 8000);
}

TEST_F(FaviconProviderTest, NothingFoundGivesEmptyAndIsNotRemembered) {
  WebsiteFaviconProvider provider(options());
  EXPECT_EQ(lookup(provider, QStringLiteral("none.test")), QByteArray());
  EXPECT_EQ(httpRequests(), 6);  // three paths on the host and on its www. twin
  EXPECT_FALSE(fs::exists(local->cacheFile("none.test")));
  EXPECT_EQ(lookup(provider, QStringLiteral("   ")), QByteArray());
  EXPECT_EQ(httpRequests(), 6);
}

}  // namespace
}  // namespace kelvra::web_history
