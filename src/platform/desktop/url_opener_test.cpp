#include "platform/desktop/url_opener.h"

#include <gtest/gtest.h>

namespace kelvra::platform {
namespace {

TEST(UrlOpenPermissionTest, OnlyWebAndMailLinksOpen) {
  using P = UrlOpenPermission;
  const struct {
    const char* text;
    P expected;
  } cases[] = {
      {"https://example.com", P::allowed},
      {"http://example.com/path?q=1#top", P::allowed},
      {"HTTPS://Example.COM/", P::allowed},
      {"https://user@example.com:8443/x", P::allowed},
      {"https://[::1]/", P::allowed},
      {"https://bücher.example/", P::allowed},
      {"mailto:someone@example.com", P::allowed},
      {"mailto:someone@example.com?subject=Hi%20there", P::allowed},
      {"file:///etc/passwd", P::unsupportedScheme},
      {"file:///home/user/Downloads/", P::unsupportedScheme},
      {"javascript:alert(1)", P::unsupportedScheme},
      {"JavaScript:alert(1)", P::unsupportedScheme},
      {"data:text/html,<script>alert(1)</script>", P::unsupportedScheme},
      {"ftp://example.com/file", P::unsupportedScheme},
      {"x-apple.systempreferences:com.apple.preference.security", P::unsupportedScheme},
      {"steam://run/10", P::unsupportedScheme},
      {"vscode://file/home/user/x", P::unsupportedScheme},
      {"smb://server/share", P::unsupportedScheme},
      {"", P::malformed},
      {"example.com", P::malformed},
      {"/usr/bin/xterm", P::malformed},
      {"//example.com/x", P::malformed},
      {"https://", P::malformed},
      {"https:example.com", P::malformed},
      {"http:///path-only", P::malformed},
      {"https://exa mple.com/", P::malformed},
      {"https://example.com:99999999/", P::malformed},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(urlOpenPermission(QUrl(text)), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace kelvra::platform
