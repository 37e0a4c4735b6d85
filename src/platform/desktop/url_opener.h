#pragma once

#include <QString>
#include <QUrl>
#include <memory>

namespace kelvra::platform {

// Whether a URL may be handed to the desktop. Only web pages and mail
// addresses open: anything else could run a program or open a local file.
enum class UrlOpenPermission {
  allowed,            // http or https with a host, or mailto
  unsupportedScheme,  // file:, javascript:, data:, a custom scheme, ...
  malformed,          // not a valid absolute URL, or a web URL without a host
};

// The rule every opener applies before anything reaches the desktop.
UrlOpenPermission urlOpenPermission(const QUrl& url);

enum class UrlOpenResult {
  opened,             // handed to the desktop's default application
  unsupportedScheme,  // refused: see UrlOpenPermission
  malformed,          // refused: see UrlOpenPermission
  failed,             // allowed, but the desktop found no application for it
};

// A sentence for the user explaining a refusal or failure; empty for opened.
QString urlOpenResultText(UrlOpenResult result);

// Opens web and mail links in the user's default applications. Main thread
// only; returns without waiting for the application to start.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual UrlOpenResult open(const QUrl& url) = 0;
};

// QDesktopServices behind urlOpenPermission().
std::unique_ptr<UrlOpener> createLinuxUrlOpener();

}  // namespace kelvra::platform
