#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"
#include "web_history/browser_source.h"

namespace kelvra::settings {

// One card per browser Linux has, always in the order Firefox, Chromium,
// Chrome, Brave, Edge, Vivaldi: whether its history is there to read (what
// the pane calls installed), whether its program is installed without a
// profile yet, and whether its switch is on.
class BrowserTrackingRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by BrowserSettingsModel.")

 public:
  enum Role {
    SourceRole = Qt::UserRole + 1,
    NameRole,
    SymbolRole,
    InstalledRole,
    EnabledRole,
    StatusRole,
    NoProfileRole
  };

  struct Row {
    web_history::BrowserSource source;
    bool isInstalled = false;  // its history can be read
    bool isEnabled = true;
    bool hasProgram = false;   // its program is installed (with or without a profile)
  };
  static constexpr std::size_t kRowCount = web_history::kLinuxBrowsers.size();

  explicit BrowserTrackingRowsModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::array<Row, kRowCount>& rows() const { return m_rows; }
  // Announces only the rows that changed.
  void update(const std::array<Row, kRowCount>& rows);

  static QString symbolName(web_history::BrowserSource source);

 private:
  std::array<Row, kRowCount> m_rows;
};

// The Web Browsers pane and the web-history persistence switch: browser
// rows, their counts, the switches (written through the environment's
// BrowserSettingsStoring, which starts or stops the archive) and the
// installed-browser check. The check reads files (and the archive while
// persistence is on), so it runs on a worker through a load runner in the
// settings screen's scope; the newest request's answer stands.
class BrowserSettingsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by SettingsScaffoldModel.")
  Q_PROPERTY(kelvra::settings::BrowserTrackingRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(int enabledCount READ enabledCount NOTIFY countsChanged)
  Q_PROPERTY(int installedCount READ installedCount NOTIFY countsChanged)
  // "2 of 3 installed browsers enabled for tracking"
  Q_PROPERTY(QString countsLine READ countsLine NOTIFY countsChanged)
  // "2 enabled"
  Q_PROPERTY(QString statusValue READ statusValue NOTIFY countsChanged)
  Q_PROPERTY(bool persistenceEnabled READ persistenceEnabled NOTIFY persistenceEnabledChanged)
  // "Stored only at ~/.local/share/kelvra/web-history.db."
  Q_PROPERTY(QString archiveLocationNote READ archiveLocationNote CONSTANT)

 public:
  struct Dependencies {
    // The browsers with history on this machine (and in the archive while
    // persistence is on); runs on a worker.
    std::function<std::vector<web_history::BrowserSource>()> availableBrowsers;
    // Whether one of the desktop-file IDs is an installed application;
    // the context's app registry when empty. Runs on a worker.
    std::function<bool(const std::string& desktopId)> isInstalledApplication;
    // Where the archive lives, for the notes.
    std::function<std::filesystem::path()> archivePath;
    std::function<std::filesystem::path()> home;
  };
  static Dependencies liveDependencies();

  explicit BrowserSettingsModel(Dependencies dependencies, QObject* parent = nullptr);
  ~BrowserSettingsModel() override;

  void setContext(ScreenContext* context);

  BrowserTrackingRowsModel* rows() { return &m_rows; }
  int enabledCount() const;
  int installedCount() const;
  QString countsLine() const;
  QString statusValue() const;
  bool persistenceEnabled() const;
  QString archiveLocationNote() const;

  // `source` is a case name ("firefox").
  Q_INVOKABLE void setBrowserEnabled(const QString& source, bool enabled);
  // Writes the switch, then checks the installed browsers again: the
  // archive counts towards them.
  Q_INVOKABLE void setPersistenceEnabled(bool enabled);
  Q_INVOKABLE void refreshInstalledBrowsers();

  static QStringList symbolNames();

 Q_SIGNALS:
  void countsChanged();
  void persistenceEnabledChanged();

 private:
  void updateRows();
  bool isEnabled(web_history::BrowserSource source) const;

  Dependencies m_dependencies;
  QPointer<ScreenContext> m_context;
  std::unique_ptr<ScreenLoadRunner> m_installedLoad;
  std::set<web_history::BrowserSource> m_installed;
  std::set<web_history::BrowserSource> m_programs;
  BrowserTrackingRowsModel m_rows;
  bool m_persistence = false;
};

}  // namespace kelvra::settings
