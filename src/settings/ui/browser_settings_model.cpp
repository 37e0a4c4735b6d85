#include "settings/ui/browser_settings_model.h"

#include "base/paths.h"
#include "settings/settings_texts.h"
#include "web_history/browser_locations.h"
#include "web_history/browser_settings.h"
#include "web_history/sqlite_browsing_history_service.h"

namespace kelvra::settings {

using web_history::BrowserSource;
using web_history::kConcreteBrowsers;
using web_history::kLinuxBrowsers;

namespace {

std::string browserKey(BrowserSource browser) {
  return "browser." + std::string(web_history::caseName(browser)) + ".enabled";
}

}  // namespace

BrowserTrackingRowsModel::BrowserTrackingRowsModel(QObject* parent) : QAbstractListModel(parent) {
  for (size_t i = 0; i < kLinuxBrowsers.size(); ++i) m_rows[i] = {kLinuxBrowsers[i], false, true, false};
}

int BrowserTrackingRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BrowserTrackingRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Row& row = m_rows[size_t(index.row())];
  switch (role) {
    case SourceRole:
      return QString::fromUtf8(web_history::caseName(row.source).data());
    case NameRole:
      return QString::fromStdString(web_history::displayName(row.source));
    case SymbolRole:
      return symbolName(row.source);
    case InstalledRole:
      return row.isInstalled;
    case EnabledRole:
      return row.isEnabled;
    case StatusRole:
      return QString::fromStdString(browserCardStatus(row.isInstalled, row.isEnabled, row.hasProgram));
    case NoProfileRole:
      return !row.isInstalled && row.hasProgram;
    default:
      return {};
  }
}

QHash<int, QByteArray> BrowserTrackingRowsModel::roleNames() const {
  return {{SourceRole, "source"},
          {NameRole, "name"},
          {SymbolRole, "symbol"},
          {InstalledRole, "isInstalled"},
          {EnabledRole, "isEnabled"},
          {StatusRole, "status"},
          {NoProfileRole, "hasNoProfile"}};
}

void BrowserTrackingRowsModel::update(const std::array<Row, kRowCount>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].isInstalled == m_rows[i].isInstalled && rows[i].isEnabled == m_rows[i].isEnabled &&
        rows[i].hasProgram == m_rows[i].hasProgram)
      continue;
    m_rows[i] = rows[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)),
                       {InstalledRole, EnabledRole, StatusRole, NoProfileRole});
  }
}

QString BrowserTrackingRowsModel::symbolName(BrowserSource source) {
  const auto name = web_history::symbolName(source);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

BrowserSettingsModel::Dependencies BrowserSettingsModel::liveDependencies() {
  Dependencies dependencies;
  // A fresh service of its own: the real browsers, also in the demo.
  dependencies.availableBrowsers = [] {
    return web_history::SQLiteBrowsingHistoryService().availableBrowsers();
  };
  dependencies.archivePath = [] { return xdgDataHome() / "kelvra" / "web-history.db"; };
  dependencies.home = [] { return homeDirectory(); };
  return dependencies;
}

BrowserSettingsModel::BrowserSettingsModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)), m_rows(this) {}

BrowserSettingsModel::~BrowserSettingsModel() = default;

void BrowserSettingsModel::setContext(ScreenContext* context) {
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  m_context = context;
  m_installedLoad.reset();
  if (!m_context) return;
  ScreenLoadRunner::Options options;
  options.scope = DataAccessScope::screen(NavigationDestination::settings);
  options.traceLabel = "SettingsScaffoldView.refreshInstalledBrowsers";
  options.pendingWorkOwner = m_context;
  // The live machine's browsers whatever the environment, so a switch to
  // or from the demo drops nothing.
  m_installedLoad = std::make_unique<ScreenLoadRunner>(std::move(options));
  connect(m_context, &ScreenContext::preferenceChanged, this, [this](const QString& key) {
    const std::string changed = key.toStdString();
    if (changed == web_history::kWebHistoryPersistenceKey) {
      const bool now = persistenceEnabled();
      if (now != m_persistence) {
        m_persistence = now;
        Q_EMIT persistenceEnabledChanged();
      }
      return;
    }
    for (BrowserSource browser : kConcreteBrowsers) {
      if (changed == browserKey(browser)) updateRows();
    }
  });
  m_persistence = persistenceEnabled();
  updateRows();
  Q_EMIT persistenceEnabledChanged();
}

bool BrowserSettingsModel::isEnabled(BrowserSource source) const {
  if (!m_context || !m_context->preferences()) return true;
  return web_history::BrowserSettings(m_context->preferences()).isEnabled(source);
}

bool BrowserSettingsModel::persistenceEnabled() const {
  if (!m_context || !m_context->preferences()) return false;
  return web_history::BrowserSettings(m_context->preferences()).persistenceEnabled();
}

void BrowserSettingsModel::updateRows() {
  std::array<BrowserTrackingRowsModel::Row, BrowserTrackingRowsModel::kRowCount> rows;
  for (size_t i = 0; i < kLinuxBrowsers.size(); ++i) {
    const BrowserSource source = kLinuxBrowsers[i];
    rows[i] = {source, m_installed.count(source) > 0, isEnabled(source), m_programs.count(source) > 0};
  }
  const QString counts = countsLine();
  m_rows.update(rows);
  if (counts != countsLine()) Q_EMIT countsChanged();
}

int BrowserSettingsModel::enabledCount() const {
  int count = 0;
  for (const auto& row : m_rows.rows()) count += row.isInstalled && row.isEnabled ? 1 : 0;
  return count;
}

int BrowserSettingsModel::installedCount() const {
  int count = 0;
  for (const auto& row : m_rows.rows()) count += row.isInstalled ? 1 : 0;
  return count;
}

QString BrowserSettingsModel::countsLine() const {
  int withoutProfile = 0;
  for (const auto& row : m_rows.rows()) withoutProfile += !row.isInstalled && row.hasProgram ? 1 : 0;
  return QString::fromStdString(browserCountsLine(enabledCount(), installedCount(), withoutProfile));
}

QString BrowserSettingsModel::statusValue() const {
  return QString::fromStdString(browserStatusValue(enabledCount()));
}

QString BrowserSettingsModel::archiveLocationNote() const {
  if (!m_dependencies.archivePath) return {};
  const auto home = m_dependencies.home ? m_dependencies.home() : std::filesystem::path();
  return QStringLiteral("Stored only at ") +
         QString::fromStdString(abbreviatedPath(m_dependencies.archivePath(), home)) +
         QStringLiteral(".");
}

void BrowserSettingsModel::setBrowserEnabled(const QString& source, bool enabled) {
  const auto store = m_context ? m_context->environment().browserSettings : nullptr;
  if (!store) return;
  for (BrowserSource browser : kConcreteBrowsers) {
    if (source == QLatin1String(web_history::caseName(browser).data()))
      store->setEnabled(browser, enabled);
  }
}

void BrowserSettingsModel::setPersistenceEnabled(bool enabled) {
  const auto store = m_context ? m_context->environment().browserSettings : nullptr;
  if (!store) return;
  store->setWebHistoryPersistenceEnabled(enabled);
  refreshInstalledBrowsers();
}

void BrowserSettingsModel::refreshInstalledBrowsers() {
  if (!m_installedLoad || !m_dependencies.availableBrowsers) return;
  struct Found {
    std::set<BrowserSource> withHistory;
    std::set<BrowserSource> programs;
  };
  auto isApplication = m_dependencies.isInstalledApplication;
  if (!isApplication && m_context && m_context->appRegistry()) {
    isApplication = [registry = m_context->appRegistry()](const std::string& id) {
      return registry->isKnownApplicationId(id);
    };
  }
  m_installedLoad->request(
      "installed-browsers",
      [read = m_dependencies.availableBrowsers, isApplication] {
        Found found;
        for (BrowserSource source : read()) {
          if (source != BrowserSource::all) found.withHistory.insert(source);
        }
        for (BrowserSource source : kLinuxBrowsers) {
          if (!isApplication) break;
          for (const auto& id : web_history::desktopEntryIds(source)) {
            if (!isApplication(id)) continue;
            found.programs.insert(source);
            break;
          }
        }
        return found;
      },
      [this](LoadResult<Found> result) {
        // The check never fails; should it throw, the last answer stays.
        if (!result.ok()) return;
        m_installed = std::move(result.value().withHistory);
        m_programs = std::move(result.value().programs);
        updateRows();
      });
}

QStringList BrowserSettingsModel::symbolNames() {
  QStringList names;
  for (BrowserSource source : web_history::kAllBrowserSources) {
    names.append(BrowserTrackingRowsModel::symbolName(source));
  }
  return names;
}

}  // namespace kelvra::settings
