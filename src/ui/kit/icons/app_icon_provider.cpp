#include "ui/kit/icons/app_icon_provider.h"

#include <QDir>
#include <QIcon>

namespace kelvra::kit {
namespace {

// Plain names that tracked rows carry for well-known apps, and the desktop-file
// IDs those apps install under on Linux.
const QHash<QString, QStringList>& idTable() {
  static const QHash<QString, QStringList> table = {
      {QStringLiteral("Calendar"), {QStringLiteral("org.gnome.Calendar")}},
      {QStringLiteral("Finder"), {QStringLiteral("org.gnome.Nautilus")}},
      {QStringLiteral("Mail"), {QStringLiteral("org.gnome.Evolution")}},
      {QStringLiteral("Music"), {QStringLiteral("org.gnome.Music")}},
      {QStringLiteral("Notes"), {QStringLiteral("org.gnome.TextEditor")}},
      {QStringLiteral("Photos"), {QStringLiteral("org.gnome.Photos")}},
      {QStringLiteral("Preview"), {QStringLiteral("org.gnome.Evince")}},
      {QStringLiteral("Slack"), {QStringLiteral("com.slack.Slack")}},
      {QStringLiteral("Spotify"), {QStringLiteral("com.spotify.Client")}},
      {QStringLiteral("Terminal"), {QStringLiteral("org.gnome.Terminal")}},
  };
  return table;
}

const QHash<QString, QStringList>& nameTable() {
  static const QHash<QString, QStringList> table = [] {
    QHash<QString, QStringList> names;
    for (const char* name : {"Arc", "Figma", "Linear", "Calendar", "Finder", "Mail", "Messages", "Music", "Notes",
                             "Notion", "Photos", "Preview", "Reminders", "Safari", "Slack", "Spotify", "Terminal",
                             "Xcode", "YouTube"}) {
      names.insert(QString::fromLatin1(name), {QString::fromLatin1(name)});
    }
    return names;
  }();
  return table;
}

void appendUnique(QStringList& list, const QStringList& more) {
  for (const QString& item : more) {
    if (!list.contains(item)) list.append(item);
  }
}

}  // namespace

AppIconProvider::AppIconProvider(std::shared_ptr<const platform::AppRegistry> registry, IconLoader loader,
                                 QObject* parent)
    : QObject(parent), m_registry(std::move(registry)), m_loader(loader ? std::move(loader) : IconLoader(themeIcon)) {}

bool AppIconProvider::isApplicationId(const QString& app) const {
  if (app.contains(QLatin1Char('.'))) return true;
  return m_registry && m_registry->isKnownApplicationId(app.toStdString());
}

QStringList AppIconProvider::applicationIdCandidates(const QString& app) const {
  QStringList candidates;
  if (isApplicationId(app)) candidates.append(app);
  appendUnique(candidates, idTable().value(app));
  return candidates;
}

QStringList AppIconProvider::applicationNameCandidates(const QString& app) const {
  QStringList candidates;
  if (!isApplicationId(app)) candidates.append(app);
  appendUnique(candidates, nameTable().value(app));
  return candidates;
}

QString AppIconProvider::shortName(const QString& app) {
  return QString::fromStdString(fallbackShortName(app.toStdString()));
}

std::optional<platform::AppEntry> AppIconProvider::findApplication(const QString& app) const {
  if (!m_registry) return std::nullopt;
  for (const QString& id : applicationIdCandidates(app)) {
    if (auto entry = m_registry->entry(id.toStdString())) return entry;
  }
  // Where other platforms search application folders by name, the registry
  // answers with an entry of that Name.
  const QStringList names = applicationNameCandidates(app);
  if (names.isEmpty()) return std::nullopt;
  const auto entries = m_registry->allEntries();
  for (const QString& name : names) {
    const std::string wanted = name.toStdString();
    for (const auto& entry : entries) {
      if (entry.name == wanted) return entry;
    }
  }
  return std::nullopt;
}

QString AppIconProvider::nameDisplayMode() const { return QString::fromUtf8(rawValue(m_nameDisplayMode).data(), qsizetype(rawValue(m_nameDisplayMode).size())); }

void AppIconProvider::setNameDisplayMode(const QString& mode) {
  const auto parsed = appNameDisplayModeFromStored(mode.toStdString());
  if (parsed == m_nameDisplayMode) return;
  m_nameDisplayMode = parsed;
  ++m_revision;
  Q_EMIT namesChanged();
}

QString AppIconProvider::shownName(const QString& rawName, int) const { return nameIn(m_nameDisplayMode, rawName); }

QString AppIconProvider::shortDisplayName(const QString& rawName, int) const {
  return nameIn(AppNameDisplayMode::shortName, rawName);
}

QString AppIconProvider::nameIn(AppNameDisplayMode mode, const QString& rawName) const {
  const std::string shown = appDisplayName(
      mode, rawName.toStdString(),
      [this](const std::string& name) { return isApplicationId(QString::fromStdString(name)); },
      [this](const std::string& name) -> std::optional<std::string> {
        if (auto cached = cachedName(QString::fromStdString(name))) return cached->toStdString();
        return std::nullopt;
      });
  return QString::fromStdString(shown);
}

void AppIconProvider::prefetch(const QStringList& apps, int limit, int iconSize) {
  QSet<QString> seen;
  int lookups = 0;
  for (const QString& app : apps) {
    if (seen.contains(app)) continue;
    seen.insert(app);
    if (!isApplicationId(app) && !idTable().contains(app) && !nameTable().contains(app)) continue;
    if (app == QLatin1String("Other") || app == QLatin1String("Unknown")) continue;
    if (lookups >= limit) break;
    if (m_nameCache.contains(app) && (m_iconCache.contains(app) || m_missingIconCache.contains(app))) continue;

    ++lookups;
    const auto entry = findApplication(app);
    if (!entry) {
      if (!m_nameCache.contains(app)) m_nameCache.insert(app, shortName(app));
      m_missingIconCache.insert(app);
      continue;
    }
    if (!m_nameCache.contains(app)) {
      m_nameCache.insert(app, entry->name.empty() ? shortName(app) : QString::fromStdString(entry->name));
    }
    if (!m_iconCache.contains(app) && !m_missingIconCache.contains(app)) {
      const QImage image = entry->iconName.empty() ? QImage()
                                                   : m_loader(QString::fromStdString(entry->iconName), iconSize);
      if (image.isNull()) {
        m_missingIconCache.insert(app);
      } else {
        m_iconCache.insert(app, image);
      }
    }
  }
  if (lookups > 0) {
    ++m_revision;
    Q_EMIT namesChanged();
  }
}

void AppIconProvider::prefetchNames(const QStringList& apps) {
  bool added = false;
  for (const QString& app : apps) {
    if (m_nameCache.contains(app) || app == QLatin1String("Other") || app == QLatin1String("Unknown")) continue;
    if (!isApplicationId(app) && !idTable().contains(app) && !nameTable().contains(app)) continue;
    const auto entry = findApplication(app);
    m_nameCache.insert(app, entry && !entry->name.empty() ? QString::fromStdString(entry->name) : shortName(app));
    added = true;
  }
  if (added) {
    ++m_revision;
    Q_EMIT namesChanged();
  }
}

QString AppIconProvider::displayName(const QString& app) const { return m_nameCache.value(app, app); }

std::optional<QString> AppIconProvider::cachedName(const QString& app) const {
  const auto it = m_nameCache.constFind(app);
  if (it == m_nameCache.constEnd()) return std::nullopt;
  return *it;
}

QImage AppIconProvider::themeIcon(const QString& iconName, int size) {
  const QIcon icon = QDir::isAbsolutePath(iconName) ? QIcon(iconName) : QIcon::fromTheme(iconName);
  if (icon.isNull()) return {};
  // Twice the edge so the icon stays sharp on high-density screens.
  return icon.pixmap(QSize(size, size) * 2).toImage();
}

}  // namespace kelvra::kit
