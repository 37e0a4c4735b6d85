#pragma once

#include <QByteArray>
#include <QPointer>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <functional>

#include "ui/screen/screen_context.h"

namespace kelvra {

namespace web_history {
class WebsiteFaviconProvider;
}

// Website icons for views: "image://favicon/<destination>/<host>", for
// example "image://favicon/blocking/example.com". The destination is the
// screen asking; its data-access scope covers the lookup in the browsers'
// icon databases. Requests arrive on Qt's image loader thread; the lookup
// runs on the main thread, where the favicon provider lives, and counts as
// the screen context's pending work until it answers, so screenshots show
// the icons that are cached. Bytes that are no image give no image: a
// response without texture and without error (an error would be a QML
// warning), which an Image shows as Ready with no size; the view keeps its
// placeholder.
class WebsiteFaviconImageProvider final : public QQuickAsyncImageProvider {
 public:
  static constexpr const char* kName = "favicon";

  // Called on the main thread; calls `done` once, later, on the main
  // thread, with the icon's bytes or an empty array.
  using Lookup = std::function<void(const QString& host, std::function<void(QByteArray)> done)>;

  WebsiteFaviconImageProvider(Lookup lookup, ScreenContext* context);

  // The lookup of the web-history favicon provider (main thread; it must
  // outlive the image provider).
  static Lookup lookupOver(web_history::WebsiteFaviconProvider& provider);

  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

 private:
  Lookup m_lookup;
  QPointer<ScreenContext> m_context;
};

}  // namespace kelvra
