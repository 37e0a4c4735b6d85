#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace kelvra::platform::testing {

// Takes over QDesktopServices::openUrl for the given schemes while it
// lives, so tests see what would have been opened and nothing starts.
class RecordedUrlHandler final : public QObject {
  Q_OBJECT
 public:
  explicit RecordedUrlHandler(QStringList schemes) : m_schemes(std::move(schemes)) {
    for (const auto& scheme : m_schemes) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~RecordedUrlHandler() override {
    for (const auto& scheme : m_schemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  std::vector<QUrl> urls;

 public Q_SLOTS:
  void open(const QUrl& url) { urls.push_back(url); }

 private:
  QStringList m_schemes;
};

}  // namespace kelvra::platform::testing
