#include "ui/screen/screen_context.h"

#include <QThread>

#include "base/log.h"
#include "base/qt/executors.h"

namespace kelvra {

ScreenContext::ScreenContext(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)) {
  if (m_dependencies.preferences) {
    // Observers run on the thread that changed the value; screens hear of it
    // on the main thread, while the context still exists.
    QPointer<ScreenContext> self(this);
    QThread* owner = thread();
    m_observer = m_dependencies.preferences->addObserver([self, owner](const std::string& key) {
      auto notify = [self, key] {
        if (self) Q_EMIT self->preferenceChanged(QString::fromStdString(key));
      };
      if (QThread::currentThread() == owner) {
        notify();
      } else {
        postToMainThread(notify);
      }
    });
  }
}

ScreenContext::~ScreenContext() {
  if (m_dependencies.preferences) m_dependencies.preferences->removeObserver(m_observer);
}

ScreenEnvironment ScreenContext::environment() const {
  return m_dependencies.currentEnvironment ? m_dependencies.currentEnvironment() : ScreenEnvironment{};
}

bool ScreenContext::isDemo() const { return environment().mode == AppMode::demo; }

void ScreenContext::setInitialPage(const QString& page) {
  if (page == m_initialPage) return;
  m_initialPage = page;
  Q_EMIT initialPageChanged();
}

void ScreenContext::navigate(const QString& destination) {
  if (auto parsed = navigationDestinationFromRawValue(destination.toStdString())) navigate(*parsed);
}

void ScreenContext::navigate(NavigationDestination destination) {
  if (m_dependencies.navigate) m_dependencies.navigate(destination);
}

bool ScreenContext::boolPreference(const QString& key, bool fallback) const {
  if (!m_dependencies.preferences) return fallback;
  return m_dependencies.preferences->boolValue(key.toStdString()).value_or(fallback);
}

QString ScreenContext::stringPreference(const QString& key, const QString& fallback) const {
  if (!m_dependencies.preferences) return fallback;
  const auto value = m_dependencies.preferences->stringValue(key.toStdString());
  return value ? QString::fromStdString(*value) : fallback;
}

double ScreenContext::numberPreference(const QString& key, double fallback) const {
  if (!m_dependencies.preferences) return fallback;
  return m_dependencies.preferences->doubleValue(key.toStdString()).value_or(fallback);
}

void ScreenContext::setBoolPreference(const QString& key, bool value) {
  if (m_dependencies.preferences) m_dependencies.preferences->setBool(key.toStdString(), value);
}

void ScreenContext::setStringPreference(const QString& key, const QString& value) {
  if (m_dependencies.preferences) m_dependencies.preferences->setString(key.toStdString(), value.toStdString());
}

void ScreenContext::setIntPreference(const QString& key, qint64 value) {
  if (m_dependencies.preferences) m_dependencies.preferences->setInt(key.toStdString(), value);
}

void ScreenContext::setDoublePreference(const QString& key, double value) {
  if (m_dependencies.preferences) m_dependencies.preferences->setDouble(key.toStdString(), value);
}

void ScreenContext::removePreference(const QString& key) {
  if (m_dependencies.preferences) m_dependencies.preferences->remove(key.toStdString());
}

void ScreenContext::observePreference(const std::string& key, QObject* receiver, std::function<void()> onChange) {
  const QString watched = QString::fromStdString(key);
  connect(this, &ScreenContext::preferenceChanged, receiver, [watched, onChange = std::move(onChange)](const QString& changed) {
    if (changed == watched) onChange();
  });
}

void ScreenContext::copyToClipboard(const QString& text) {
  if (m_dependencies.clipboard) m_dependencies.clipboard->setText(text);
}

QString ScreenContext::openUrl(const QString& url) {
  if (!m_dependencies.urlOpener) return platform::urlOpenResultText(platform::UrlOpenResult::failed);
  return platform::urlOpenResultText(m_dependencies.urlOpener->open(QUrl(url, QUrl::StrictMode)));
}

void ScreenContext::revealFile(const QString& path) {
  if (m_dependencies.fileRevealer) m_dependencies.fileRevealer->reveal({path}, {});
}

int ScreenContext::chooseFolder(const QString& title, const QString& acceptLabel, const QString& currentFolder) {
  const int request = m_nextFolderRequest++;
  if (!m_dependencies.folderChooser) {
    // No desktop chooser at all: the caller's own dialog stands in.
    QMetaObject::invokeMethod(
        this, [this, request] { Q_EMIT folderChoiceFinished(request, QStringLiteral("noPortal"), {}, {}); },
        Qt::QueuedConnection);
    return request;
  }
  QPointer<ScreenContext> self(this);
  m_dependencies.folderChooser->chooseFolder(
      {title, acceptLabel, currentFolder}, [self, request](const platform::FolderChoice& choice) {
        if (!self) return;
        QString status;
        switch (choice.status) {
          case platform::FolderChoiceStatus::chosen: status = QStringLiteral("chosen"); break;
          case platform::FolderChoiceStatus::cancelled: status = QStringLiteral("cancelled"); break;
          case platform::FolderChoiceStatus::noPortal: status = QStringLiteral("noPortal"); break;
          case platform::FolderChoiceStatus::failed: status = QStringLiteral("failed"); break;
        }
        Q_EMIT self->folderChoiceFinished(request, status, choice.path, choice.errorText);
      });
  return request;
}

void ScreenContext::environmentDidChange() {
  ++m_environmentGeneration;
  Q_EMIT environmentChanged();
}

void ScreenContext::adjustPendingWork(int delta) {
  m_pendingWork += delta;
  Q_EMIT pendingWorkChanged();
}

ScreenContext::PendingWork::PendingWork(ScreenContext* context) : m_context(context) {
  if (m_context) m_context->adjustPendingWork(1);
}

ScreenContext::PendingWork::PendingWork(PendingWork&& other) noexcept : m_context(other.m_context) {
  other.m_context = nullptr;
}

ScreenContext::PendingWork& ScreenContext::PendingWork::operator=(PendingWork&& other) noexcept {
  if (this != &other) {
    release();
    m_context = other.m_context;
    other.m_context = nullptr;
  }
  return *this;
}

ScreenContext::PendingWork::~PendingWork() { release(); }

void ScreenContext::PendingWork::release() {
  if (m_context) m_context->adjustPendingWork(-1);
  m_context = nullptr;
}

}  // namespace kelvra
