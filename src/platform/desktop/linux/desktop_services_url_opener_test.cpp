#include "platform/desktop/linux/desktop_services_url_opener.h"

#include <gtest/gtest.h>

#include "platform/desktop/linux/recorded_url_handler.h"

namespace kelvra::platform {
namespace {

TEST(DesktopServicesUrlOpenerTest, OnlyAllowedUrlsReachTheDesktop) {
  // Handlers for the refused schemes too: a refused URL must never get this far.
  testing::RecordedUrlHandler desktop({QStringLiteral("http"), QStringLiteral("https"),
                                       QStringLiteral("mailto"), QStringLiteral("file"),
                                       QStringLiteral("javascript"), QStringLiteral("steam")});
  auto opener = createLinuxUrlOpener();
  const QUrl page(QStringLiteral("https://example.com/a?b=c"));
  const QUrl mail(QStringLiteral("mailto:someone@example.com"));
  EXPECT_EQ(opener->open(page), UrlOpenResult::opened);
  EXPECT_EQ(opener->open(mail), UrlOpenResult::opened);
  EXPECT_EQ(opener->open(QUrl(QStringLiteral("file:///etc/passwd"))),
            UrlOpenResult::unsupportedScheme);
  EXPECT_EQ(opener->open(QUrl(QStringLiteral("javascript:alert(1)"))),
            UrlOpenResult::unsupportedScheme);
  EXPECT_EQ(opener->open(QUrl(QStringLiteral("steam://run/10"))), UrlOpenResult::unsupportedScheme);
  EXPECT_EQ(opener->open(QUrl(QStringLiteral("https://"))), UrlOpenResult::malformed);
  EXPECT_EQ(desktop.urls, (std::vector<QUrl>{page, mail}));
}

}  // namespace
}  // namespace kelvra::platform
