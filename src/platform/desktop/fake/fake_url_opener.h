#pragma once

#include <vector>

#include "platform/desktop/url_opener.h"

namespace kelvra::platform {

// Applies the real rule and records what was asked and what would have
// opened; `openFails` scripts a desktop without a handler.
class FakeUrlOpener final : public UrlOpener {
 public:
  std::vector<QUrl> requests;  // every URL asked for
  std::vector<QUrl> opened;    // those that passed the rule and "opened"
  bool openFails = false;

  UrlOpenResult open(const QUrl& url) override {
    requests.push_back(url);
    switch (urlOpenPermission(url)) {
      case UrlOpenPermission::malformed:
        return UrlOpenResult::malformed;
      case UrlOpenPermission::unsupportedScheme:
        return UrlOpenResult::unsupportedScheme;
      case UrlOpenPermission::allowed:
        break;
    }
    if (openFails) return UrlOpenResult::failed;
    opened.push_back(url);
    return UrlOpenResult::opened;
  }
};

}  // namespace kelvra::platform
