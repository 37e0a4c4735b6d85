#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "base/preference_types.h"
#include "platform/app_registry/app_registry.h"

namespace kelvra::kit {

// Display names and icons of the apps that usage rows name, by desktop-file ID
// ("org.gnome.Nautilus") or by plain name ("Slack"). Views hand it the names
// they are about to show (prefetch); it asks the platform's app registry and
// caches the answers under the string it was given. The caches only grow, and
// a string that was not found is never looked up again; `revision` tells
// views that entries arrived. Main thread only.
class AppIconProvider : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application creates the icon provider.")
  // "short" or "full": the app-name display mode that shownName applies.
  Q_PROPERTY(QString nameDisplayMode READ nameDisplayMode WRITE setNameDisplayMode NOTIFY namesChanged)
  // Grows whenever a shown name or icon may differ (new cache entries,
  // another mode). Bindings pass it to shownName so they follow changes.
  Q_PROPERTY(int revision READ revision NOTIFY namesChanged)

 public:
  // Icon theme name (or absolute path) and edge length to an image; a null
  // image when there is none.
  using IconLoader = std::function<QImage(const QString& iconName, int size)>;

  explicit AppIconProvider(std::shared_ptr<const platform::AppRegistry> registry, IconLoader loader = {},
                           QObject* parent = nullptr);

  // Looks up at most `limit` of the strings that are not done yet, in order.
  Q_INVOKABLE void prefetch(const QStringList& apps, int limit, int iconSize);
  // Display names only, no icons: cheap enough for a whole list (sort keys),
  // while icons load as rows appear. A later prefetch still loads the icon.
  Q_INVOKABLE void prefetchNames(const QStringList& apps);

  QString nameDisplayMode() const;
  void setNameDisplayMode(const QString& mode);
  int revision() const { return m_revision; }
  // The name to show for a stored app name under the display mode: full
  // mode shows it unchanged; short mode shortens application identifiers
  // (the cached entry Name, else the last "." piece) and keeps plain names.
  // Reads the cache only. `revision` is unused: passing it makes a QML
  // binding follow the provider.
  Q_INVOKABLE QString shownName(const QString& rawName, int revision = 0) const;
  // The short-mode name whatever the display mode (views that always show
  // short names).
  Q_INVOKABLE QString shortDisplayName(const QString& rawName, int revision = 0) const;

  Q_INVOKABLE bool hasIcon(const QString& app) const { return m_iconCache.contains(app); }
  // The cached display name, or the string itself when there is none yet.
  Q_INVOKABLE QString displayName(const QString& app) const;
  std::optional<QString> cachedName(const QString& app) const;
  QImage icon(const QString& app) const { return m_iconCache.value(app); }
  bool isKnownMissing(const QString& app) const { return m_missingIconCache.contains(app); }

  // Whether the string names an application rather than carrying a plain
  // name: it has a "." (a reverse-DNS ID) or the registry knows it as an ID
  // (desktop-file IDs such as "firefox-esr" have none).
  bool isApplicationId(const QString& app) const;
  QStringList applicationIdCandidates(const QString& app) const;
  QStringList applicationNameCandidates(const QString& app) const;
  // Last non-empty "."-separated piece, or the string unchanged (a website's
  // host stays whole); the shared fallbackShortName.
  static QString shortName(const QString& app);
  std::optional<platform::AppEntry> findApplication(const QString& app) const;

  // QIcon::fromTheme, or the file for an absolute path.
  static QImage themeIcon(const QString& iconName, int size);

 Q_SIGNALS:
  void namesChanged();

 private:
  QString nameIn(AppNameDisplayMode mode, const QString& rawName) const;

  std::shared_ptr<const platform::AppRegistry> m_registry;
  IconLoader m_loader;
  QHash<QString, QString> m_nameCache;
  QHash<QString, QImage> m_iconCache;
  QSet<QString> m_missingIconCache;
  AppNameDisplayMode m_nameDisplayMode = AppNameDisplayMode::shortName;
  int m_revision = 0;
};

}  // namespace kelvra::kit
