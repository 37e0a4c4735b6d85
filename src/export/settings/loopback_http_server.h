#pragma once

// Test helper: a minimal HTTP/1.1 server on 127.0.0.1 for the tests of the
// HTTP delivery path, plain or over TLS. Lives on the test's thread; the Qt
// transport's own event loop serves it while a request is in flight.

#include <QFile>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kelvra::testing {

struct SeenRequest {
  std::string method, path, body;
  std::map<std::string, std::string> headers;  // lower-cased names
};

// The script's answer that is no answer: the request is read, the
// connection stays open and silent.
inline const std::string kNeverAnswer = "(never answer)";

// A minimal HTTP/1.1 server on 127.0.0.1 that answers from a script and
// closes each connection. With `tlsFolder` (cert.pem and key.pem) it speaks
// HTTPS; trustTestCertificate() makes this process trust it.
class LoopbackServer : public QObject {
 public:
  std::deque<std::string> script;  // full raw answers, or kNeverAnswer
  std::vector<SeenRequest> seen;

  explicit LoopbackServer(const std::string& tlsFolder = {}) : m_server(tlsFolder) {
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
          buffer->append(socket->readAll());
          const auto end = buffer->indexOf("\r\n\r\n");
          if (end < 0) return;
          SeenRequest request;
          const auto head = QString::fromLatin1(buffer->left(end)).split(QStringLiteral("\r\n"));
          const auto first = head.front().split(QLatin1Char(' '));
          request.method = first.value(0).toStdString();
          request.path = first.value(1).toStdString();
          int length = 0;
          for (qsizetype i = 1; i < head.size(); ++i) {
            const auto colon = head[i].indexOf(QLatin1Char(':'));
            const auto name = head[i].left(colon).trimmed().toLower().toStdString();
            const auto value = head[i].mid(colon + 1).trimmed().toStdString();
            request.headers[name] = value;
            if (name == "content-length") length = std::stoi(value);
          }
          if (buffer->size() < end + 4 + length) return;
          request.body = buffer->mid(end + 4, length).toStdString();
          seen.push_back(request);
          buffer->clear();
          std::string answer = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
          if (!script.empty()) {
            answer = script.front();
            script.pop_front();
          }
          if (answer == kNeverAnswer) return;
          socket->write(answer.data(), static_cast<qint64>(answer.size()));
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string url(const std::string& path = "/hook") const {
    return std::string(m_server.tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_server.serverPort()) +
           path;
  }

  // Adds the test certificate of `tlsFolder` to the CAs this process trusts.
  static void trustTestCertificate(const std::string& tlsFolder) {
    auto configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(tlsFolder + "/cert.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
  }

 private:
  class Server final : public QTcpServer {
   public:
    explicit Server(const std::string& tlsFolder) {
      if (tlsFolder.empty()) return;
      QFile key(QString::fromStdString(tlsFolder + "/key.pem"));
      EXPECT_TRUE(key.open(QIODevice::ReadOnly));
      m_key = QSslKey(&key, QSsl::Ec);
      m_certificates = QSslCertificate::fromPath(QString::fromStdString(tlsFolder + "/cert.pem"));
      EXPECT_FALSE(m_key.isNull());
      EXPECT_EQ(m_certificates.size(), 1);
    }
    bool tls() const { return !m_certificates.isEmpty(); }

   protected:
    void incomingConnection(qintptr descriptor) override {
      if (!tls()) {
        QTcpServer::incomingConnection(descriptor);
        return;
      }
      auto* socket = new QSslSocket(this);
      socket->setSocketDescriptor(descriptor);
      socket->setPrivateKey(m_key);
      socket->setLocalCertificate(m_certificates.front());
      socket->startServerEncryption();
      addPendingConnection(socket);
    }

   private:
    QSslKey m_key;
    QList<QSslCertificate> m_certificates;
  };

  Server m_server;
};

inline std::string answer(int status, const std::string& body = "",
                   const std::string& extraHeaders = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

}  // namespace kelvra::testing
