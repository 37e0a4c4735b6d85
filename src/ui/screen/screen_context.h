#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/navigation_destination.h"
#include "base/preferences.h"
#include "platform/app_registry/app_registry.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/file_revealer.h"
#include "platform/desktop/folder_chooser.h"
#include "platform/desktop/url_opener.h"
#include "ui/kit/icons/app_icon_provider.h"
#include "ui/screen/screen_environment.h"
#include "ui/screen/screen_filter.h"
#include "ui/screen/screen_service_set.h"

namespace kelvra {

// Everything a screen may reach, handed to each screen by the composition
// root: the services of the environment on show (live or demo, following the
// switch), the window's filter, navigation, preferences, app icons and names,
// and the desktop's clipboard, URL opener, file reveal and folder chooser.
// Screens never import the shell; they see this object only. Main thread.
class ScreenContext : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application creates the screen context.")
  Q_PROPERTY(kelvra::ScreenFilter* filter READ filter CONSTANT)
  Q_PROPERTY(kelvra::kit::AppIconProvider* iconProvider READ iconProvider CONSTANT)
  Q_PROPERTY(bool isDemo READ isDemo NOTIFY environmentChanged)
  // A tab, pane or sheet to open first ("words" of "input:words"); set by
  // screenshot runs, empty otherwise.
  Q_PROPERTY(QString initialPage READ initialPage NOTIFY initialPageChanged)
  // Loads and other screen work still under way; screenshots wait for 0.
  Q_PROPERTY(int pendingWork READ pendingWork NOTIFY pendingWorkChanged)

 public:
  struct Dependencies {
    // The environment on show; copies share the service objects.
    std::function<ScreenEnvironment()> currentEnvironment;
    std::function<void(NavigationDestination)> navigate;
    ScreenFilter* filter = nullptr;
    std::shared_ptr<PreferencesStore> preferences;
    kit::AppIconProvider* iconProvider = nullptr;
    std::shared_ptr<const platform::AppRegistry> appRegistry;
    std::shared_ptr<platform::Clipboard> clipboard;
    std::shared_ptr<platform::UrlOpener> urlOpener;
    std::shared_ptr<platform::FileRevealer> fileRevealer;
    std::shared_ptr<platform::FolderChooser> folderChooser;
    // What single screens work with, the same in live and demo.
    ScreenServiceSet screenServices;
  };

  explicit ScreenContext(Dependencies dependencies, QObject* parent = nullptr);
  ~ScreenContext() override;

  ScreenEnvironment environment() const;
  // Bumped on every live/demo switch; loads started before it are dropped.
  quint64 environmentGeneration() const { return m_environmentGeneration; }
  bool isDemo() const;
  ScreenFilter* filter() const { return m_dependencies.filter; }
  kit::AppIconProvider* iconProvider() const { return m_dependencies.iconProvider; }
  const std::shared_ptr<PreferencesStore>& preferences() const { return m_dependencies.preferences; }
  const std::shared_ptr<const platform::AppRegistry>& appRegistry() const { return m_dependencies.appRegistry; }
  platform::Clipboard* clipboard() const { return m_dependencies.clipboard.get(); }
  platform::UrlOpener* urlOpener() const { return m_dependencies.urlOpener.get(); }
  platform::FileRevealer* fileRevealer() const { return m_dependencies.fileRevealer.get(); }
  platform::FolderChooser* folderChooser() const { return m_dependencies.folderChooser.get(); }
  // A screen's own services (null when the composition root added none).
  template <typename Services>
  std::shared_ptr<Services> screenServices() const {
    return m_dependencies.screenServices.find<Services>();
  }

  QString initialPage() const { return m_initialPage; }
  void setInitialPage(const QString& page);

  // Navigation: cards that lead to a more detailed screen change only the
  // destination, never the filter. Unknown raw values are ignored.
  Q_INVOKABLE void navigate(const QString& destination);
  void navigate(NavigationDestination destination);

  // Preferences. Reads give the stored value or `fallback` when the key is
  // absent or holds another type; preferenceChanged(key) follows every
  // change, whoever made it, on the main thread.
  Q_INVOKABLE bool boolPreference(const QString& key, bool fallback = false) const;
  Q_INVOKABLE QString stringPreference(const QString& key, const QString& fallback = QString()) const;
  Q_INVOKABLE double numberPreference(const QString& key, double fallback = 0) const;
  Q_INVOKABLE void setBoolPreference(const QString& key, bool value);
  Q_INVOKABLE void setStringPreference(const QString& key, const QString& value);
  Q_INVOKABLE void setIntPreference(const QString& key, qint64 value);
  Q_INVOKABLE void setDoublePreference(const QString& key, double value);
  Q_INVOKABLE void removePreference(const QString& key);
  // Calls `onChange` (on the main thread) after each change of `key` while
  // `receiver` lives.
  void observePreference(const std::string& key, QObject* receiver, std::function<void()> onChange);

  // The desktop. Text goes to the clipboard as plain text; only http, https
  // and mailto URLs open (the result is empty, or the sentence saying why it
  // did not); a file or folder is shown in the file manager, else its folder
  // opens. Folders are chosen through the desktop's dialog:
  // folderChoiceFinished(request, status, path, errorText) follows with
  // status "chosen", "cancelled", "failed" or "noPortal" (then the caller
  // shows Qt's own dialog; FolderPicker.qml does all of this).
  Q_INVOKABLE void copyToClipboard(const QString& text);
  Q_INVOKABLE QString openUrl(const QString& url);
  Q_INVOKABLE void revealFile(const QString& path);
  Q_INVOKABLE int chooseFolder(const QString& title, const QString& acceptLabel, const QString& currentFolder);
  Q_INVOKABLE QUrl fileUrl(const QString& path) const { return QUrl::fromLocalFile(path); }
  Q_INVOKABLE QString localPath(const QUrl& url) const { return url.isLocalFile() ? url.toLocalFile() : QString(); }

  // Pending work, counted so screenshots can wait for screens to settle.
  class PendingWork {
   public:
    PendingWork() = default;
    explicit PendingWork(ScreenContext* context);
    PendingWork(PendingWork&& other) noexcept;
    PendingWork& operator=(PendingWork&& other) noexcept;
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;
    ~PendingWork();
    void release();
    bool isHeld() const { return m_context != nullptr; }

   private:
    QPointer<ScreenContext> m_context;
  };
  PendingWork holdPendingWork() { return PendingWork(this); }
  int pendingWork() const { return m_pendingWork; }

  // The shell calls this after every live/demo switch.
  void environmentDidChange();

 Q_SIGNALS:
  void environmentChanged();
  void initialPageChanged();
  void pendingWorkChanged();
  void preferenceChanged(const QString& key);
  void folderChoiceFinished(int request, const QString& status, const QString& path, const QString& errorText);

 private:
  void adjustPendingWork(int delta);

  Dependencies m_dependencies;
  quint64 m_environmentGeneration = 0;
  QString m_initialPage;
  int m_pendingWork = 0;
  int m_nextFolderRequest = 1;
  PreferencesStore::ObserverId m_observer = 0;
};

}  // namespace kelvra
