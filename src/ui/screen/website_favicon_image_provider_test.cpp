#include "ui/screen/website_favicon_image_provider.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "base/data_access.h"
#include "tests/support/event_waits.h"

namespace kelvra {
namespace {

using kelvra::testing::waitUntil;

QByteArray pngBytes() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Lookups the test answers by hand, with the scope each one ran in.
struct PendingLookups {
  struct Lookup {
    QString host;
    std::string scope;
    std::function<void(QByteArray)> done;
  };
  std::vector<Lookup> lookups;

  WebsiteFaviconImageProvider::Lookup function() {
    return [this](const QString& host, std::function<void(QByteArray)> done) {
      lookups.push_back({host, describeScope(DataAccessContext::current()), std::move(done)});
    };
  }
};

class WebsiteFaviconImageProviderTest : public ::testing::Test {
 protected:
  std::unique_ptr<QQuickImageResponse> request(const QString& id, QSize size = QSize(18, 18)) {
    return std::unique_ptr<QQuickImageResponse>(provider.requestImageResponse(id, size));
  }

  ScreenContext context{ScreenContext::Dependencies{}};
  PendingLookups lookups;
  WebsiteFaviconImageProvider provider{lookups.function(), &context};
};

TEST_F(WebsiteFaviconImageProviderTest, LooksUpInTheScreensScopeAndHoldsItsWork) {
  auto response = request(QStringLiteral("blocking/example.com"));
  QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
  ASSERT_TRUE(waitUntil([&] { return lookups.lookups.size() == 1; }));
  EXPECT_EQ(lookups.lookups[0].host, QStringLiteral("example.com"));
  EXPECT_EQ(lookups.lookups[0].scope, "screen:blocking");
  EXPECT_EQ(context.pendingWork(), 1);

  lookups.lookups[0].done(pngBytes());
  EXPECT_EQ(context.pendingWork(), 0);
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(response->errorString().isEmpty());
  std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->image().size(), QSize(18, 18));
}

TEST_F(WebsiteFaviconImageProviderTest, BytesThatAreNoImageAndUnknownScreensGiveNoImage) {
  auto garbage = request(QStringLiteral("webHistory/example.org"));
  QSignalSpy garbageFinished(garbage.get(), &QQuickImageResponse::finished);
  ASSERT_TRUE(waitUntil([&] { return lookups.lookups.size() == 1; }));
  EXPECT_EQ(lookups.lookups[0].scope, "screen:webHistory");
  lookups.lookups[0].done(QByteArray("<html>not found</html>"));
  ASSERT_TRUE(waitUntil([&] { return garbageFinished.count() == 1; }));
  EXPECT_TRUE(garbage->errorString().isEmpty());
  EXPECT_EQ(garbage->textureFactory(), nullptr);

  for (const auto* id : {"nowhere/example.com", "blocking/", "example.com"}) {
    auto refused = request(QString::fromLatin1(id));
    QSignalSpy finished(refused.get(), &QQuickImageResponse::finished);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; })) << id;
    EXPECT_EQ(refused->textureFactory(), nullptr) << id;
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(lookups.lookups.size(), 1u);
}

TEST_F(WebsiteFaviconImageProviderTest, AnAnswerForAResponseThatIsGoneTouchesNothing) {
  auto response = request(QStringLiteral("blocking/example.com"));
  ASSERT_TRUE(waitUntil([&] { return lookups.lookups.size() == 1; }));
  response->cancel();
  response.reset();
  lookups.lookups[0].done(pngBytes());
  QCoreApplication::processEvents();
  EXPECT_EQ(context.pendingWork(), 0);

  // A lookup that never answers releases its work when it is dropped.
  auto forgotten = request(QStringLiteral("blocking/example.net"));
  ASSERT_TRUE(waitUntil([&] { return lookups.lookups.size() == 2; }));
  EXPECT_EQ(context.pendingWork(), 1);
  lookups.lookups.clear();
  EXPECT_EQ(context.pendingWork(), 0);
}

}  // namespace
}  // namespace kelvra
