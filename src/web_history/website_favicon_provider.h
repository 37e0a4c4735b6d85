#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "web_history/favicon_lookup.h"

namespace kelvra::web_history {

// Turns a host into icon bytes: memory, the disk cache, the Chromium-family
// icon databases (on the background pool), then the website's well-known
// icon paths, https before http, each candidate given at most 5 s. Lives on
// the main thread; failures only mean "no icon".
class WebsiteFaviconProvider : public QObject {
  Q_OBJECT

 public:
  struct Options {
    std::shared_ptr<FaviconLocalSources> local;  // the standard sources when null
    // The URLs tried for a host key; the well-known paths when empty.
    std::function<std::vector<QUrl>(const std::string& key)> candidates;
    int requestTimeoutMs = 3000;    // without a byte arriving
    int candidateTimeoutMs = 5000;  // whole request
  };

  explicit WebsiteFaviconProvider(Options options, QObject* parent = nullptr);

  // The application's provider, created on first use (on the main thread).
  static WebsiteFaviconProvider& shared();

  // Calls `done` later, on this object's thread, with the icon's bytes, or
  // with an empty array when none was found.
  void favicon(const QString& host, std::function<void(QByteArray)> done);

 private:
  void fetchRemote(std::string key, std::vector<QUrl> candidates, std::size_t index,
                   std::function<void(QByteArray)> done);

  Options m_options;
  QNetworkAccessManager m_network;
};

}  // namespace kelvra::web_history
