#pragma once

#include "platform/desktop/url_opener.h"

namespace kelvra::platform {

// Hands allowed URLs to QDesktopServices::openUrl (xdg-open, or the portal
// inside a sandbox); refused ones never leave this object. Each request is
// logged with its scheme only: hosts, addresses and queries stay out of logs.
class DesktopServicesUrlOpener final : public UrlOpener {
 public:
  UrlOpenResult open(const QUrl& url) override;
};

}  // namespace kelvra::platform
