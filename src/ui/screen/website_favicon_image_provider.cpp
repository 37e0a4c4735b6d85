#include "ui/screen/website_favicon_image_provider.h"

#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <memory>
#include <mutex>

#include "base/data_access.h"
#include "base/qt/executors.h"
#include "web_history/website_favicon_provider.h"

namespace kelvra {
namespace {

QImage decoded(const QByteArray& bytes, const QSize& requestedSize) {
  QImage image;
  if (bytes.isEmpty() || !image.loadFromData(bytes)) return {};
  if (requestedSize.isValid() && !requestedSize.isEmpty() && image.size() != requestedSize) {
    image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

// One request. It lives on the loader thread, which deletes it after
// finished(), or earlier when the engine goes away; the main thread reaches
// it only through `Link`, which forgets it when it is destroyed.
class FaviconImageResponse final : public QQuickImageResponse {
 public:
  struct Link {
    std::mutex mutex;
    FaviconImageResponse* response = nullptr;
  };

  FaviconImageResponse() : m_link(std::make_shared<Link>()) { m_link->response = this; }
  ~FaviconImageResponse() override {
    std::lock_guard lock(m_link->mutex);
    m_link->response = nullptr;
  }

  std::shared_ptr<Link> link() const { return m_link; }

  QQuickTextureFactory* textureFactory() const override {
    return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
  }
  // No icon is no error: an error would be a warning of every Image that
  // asks. The view tells "no icon" by the empty image.
  QString errorString() const override { return QString(); }
  // The lookup cannot be stopped; its answer still ends the response.
  void cancel() override {}

  // Main thread: hands the bytes to the response's own thread, where they
  // are decoded and the response finishes, unless it is gone by then.
  static void deliver(const std::shared_ptr<Link>& link, QByteArray bytes, QSize requestedSize) {
    std::lock_guard lock(link->mutex);
    FaviconImageResponse* response = link->response;
    if (!response) return;
    // Posting is safe while the lock keeps the response alive; a response
    // deleted before the call is delivered takes the call with it.
    QMetaObject::invokeMethod(
        response,
        [response, bytes = std::move(bytes), requestedSize] {
          response->m_image = decoded(bytes, requestedSize);
          Q_EMIT response->finished();
        },
        Qt::QueuedConnection);
  }

 private:
  std::shared_ptr<Link> m_link;
  QImage m_image;
};

}  // namespace

WebsiteFaviconImageProvider::WebsiteFaviconImageProvider(Lookup lookup, ScreenContext* context)
    : m_lookup(std::move(lookup)), m_context(context) {}

WebsiteFaviconImageProvider::Lookup WebsiteFaviconImageProvider::lookupOver(
    web_history::WebsiteFaviconProvider& provider) {
  return [&provider](const QString& host, std::function<void(QByteArray)> done) {
    provider.favicon(host, std::move(done));
  };
}

QQuickImageResponse* WebsiteFaviconImageProvider::requestImageResponse(const QString& id,
                                                                       const QSize& requestedSize) {
  auto* response = new FaviconImageResponse();
  const auto slash = id.indexOf(QLatin1Char('/'));
  const auto destination =
      slash > 0 ? navigationDestinationFromRawValue(id.left(slash).toStdString()) : std::nullopt;
  const QString host = slash > 0 ? id.mid(slash + 1) : QString();
  if (!destination || host.isEmpty() || !m_lookup) {
    FaviconImageResponse::deliver(response->link(), QByteArray(), requestedSize);
    return response;
  }
  postToMainThread([lookup = m_lookup, context = m_context, link = response->link(),
                    scope = *destination, host, requestedSize] {
    auto pending = std::make_shared<ScreenContext::PendingWork>(
        context ? context->holdPendingWork() : ScreenContext::PendingWork());
    DataAccessContext::withScope(DataAccessScope::screen(scope), [&] {
      lookup(host, [link, pending, requestedSize](QByteArray bytes) {
        FaviconImageResponse::deliver(link, std::move(bytes), requestedSize);
        pending->release();
      });
    });
  });
  return response;
}

}  // namespace kelvra
