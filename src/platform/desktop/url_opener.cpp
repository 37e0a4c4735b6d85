#include "platform/desktop/url_opener.h"

namespace kelvra::platform {

UrlOpenPermission urlOpenPermission(const QUrl& url) {
  if (url.isEmpty() || !url.isValid() || url.isRelative()) return UrlOpenPermission::malformed;
  // QUrl keeps schemes in lower case, so "HTTPS:" compares equal here.
  const QString scheme = url.scheme();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    // "https:example.com" and "https://" parse, but name no site.
    return url.host().isEmpty() ? UrlOpenPermission::malformed : UrlOpenPermission::allowed;
  }
  if (scheme == QLatin1String("mailto")) return UrlOpenPermission::allowed;
  return UrlOpenPermission::unsupportedScheme;
}

QString urlOpenResultText(UrlOpenResult result) {
  switch (result) {
    case UrlOpenResult::opened:
      return {};
    case UrlOpenResult::unsupportedScheme:
      return QStringLiteral("Only web and email links can be opened.");
    case UrlOpenResult::malformed:
      return QStringLiteral("This link is not a valid web or email address.");
    case UrlOpenResult::failed:
      return QStringLiteral("No application is set up to open this link.");
  }
  return {};
}

}  // namespace kelvra::platform
