#include "platform/desktop/linux/desktop_services_url_opener.h"

#include <QDesktopServices>

#include "base/log.h"

namespace kelvra::platform {

namespace {
constexpr const char* kLogComponent = "OpenURL";
}  // namespace

UrlOpenResult DesktopServicesUrlOpener::open(const QUrl& url) {
  const std::string scheme = url.scheme().toStdString();
  switch (urlOpenPermission(url)) {
    case UrlOpenPermission::malformed:
      logLine(kLogComponent, "Refused a malformed link", LogLevel::Warning);
      return UrlOpenResult::malformed;
    case UrlOpenPermission::unsupportedScheme:
      logLine(kLogComponent, "Refused a link with the scheme \"" + scheme + "\"",
              LogLevel::Warning);
      return UrlOpenResult::unsupportedScheme;
    case UrlOpenPermission::allowed:
      break;
  }
  if (!QDesktopServices::openUrl(url)) {
    logLine(kLogComponent, "No application opened a " + scheme + " link", LogLevel::Warning);
    return UrlOpenResult::failed;
  }
  logLine(kLogComponent, "Opened a " + scheme + " link");
  return UrlOpenResult::opened;
}

std::unique_ptr<UrlOpener> createLinuxUrlOpener() {
  return std::make_unique<DesktopServicesUrlOpener>();
}

}  // namespace kelvra::platform
