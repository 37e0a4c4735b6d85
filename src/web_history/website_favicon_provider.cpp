#include "web_history/website_favicon_provider.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "base/qt/executors.h"

namespace kelvra::web_history {
namespace {

QByteArray toByteArray(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

Bytes toBytes(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

}  // namespace

WebsiteFaviconProvider::WebsiteFaviconProvider(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
  if (!m_options.local) m_options.local = FaviconLocalSources::standard();
  if (!m_options.candidates) {
    m_options.candidates = [](const std::string& key) {
      std::vector<QUrl> urls;
      for (const auto& url : favicon::remoteCandidateURLs(key)) urls.emplace_back(QString::fromStdString(url));
      return urls;
    };
  }
}

WebsiteFaviconProvider& WebsiteFaviconProvider::shared() {
  static auto* provider = new WebsiteFaviconProvider(Options{});
  return *provider;
}

void WebsiteFaviconProvider::favicon(const QString& host, std::function<void(QByteArray)> done) {
  const std::string key = favicon::normalizedHost(host.toStdString());
  QPointer<WebsiteFaviconProvider> self(this);
  if (key.empty()) {
    QMetaObject::invokeMethod(this, [done] { done({}); }, Qt::QueuedConnection);
    return;
  }
  if (auto bytes = m_options.local->fromMemory(key)) {
    QMetaObject::invokeMethod(this, [done, data = toByteArray(*bytes)] { done(data); }, Qt::QueuedConnection);
    return;
  }
  // Disk and the browsers' databases block on files: read them off this thread.
  BackgroundExecutor().submit([self, local = m_options.local, key, done] {
    auto bytes = local->lookup(key);
    postToMainThread([self, key, done, bytes = std::move(bytes)] {
      if (!self) return;
      if (bytes) {
        done(toByteArray(*bytes));
        return;
      }
      self->fetchRemote(key, self->m_options.candidates(key), 0, done);
    });
  });
}

void WebsiteFaviconProvider::fetchRemote(std::string key, std::vector<QUrl> candidates, std::size_t index,
                                         std::function<void(QByteArray)> done) {
  if (index >= candidates.size()) {
    done({});
    return;
  }
  QNetworkRequest request(candidates[index]);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setTransferTimeout(m_options.requestTimeoutMs);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("kelvra favicon lookup"));
  request.setRawHeader("Accept", "image/avif,image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8");
  QNetworkReply* reply = m_network.get(request);

  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
  deadline->start(m_options.candidateTimeoutMs);
  // Stop reading as soon as the icon is too large to be taken.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
    if (received > static_cast<qint64>(favicon::kMaxIconBytes) || total > static_cast<qint64>(favicon::kMaxIconBytes))
      reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, key = std::move(key), candidates = std::move(candidates), index, done]() mutable {
            reply->deleteLater();
            if (reply->error() == QNetworkReply::NoError) {
              const QByteArray data = reply->readAll();
              const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
              const std::string type = reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
              const Bytes bytes = toBytes(data);
              if (favicon::isAcceptableImageResponse(bytes, status.isValid(), status.toInt(), type)) {
                m_options.local->rememberInMemory(key, bytes);
                BackgroundExecutor().submit([local = m_options.local, key, bytes] { local->saveToDisk(key, bytes); });
                done(data);
                return;
              }
            }
            fetchRemote(std::move(key), std::move(candidates), index + 1, std::move(done));
          });
}

}  // namespace kelvra::web_history
