#include "app/main_window_controller.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/window_placement.h"
#include "base/log.h"
#include "base/preferences.h"
#include "platform/notifications/desktop_notifier.h"

namespace kelvra {

MainWindowController::MainWindowController(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

MainWindowController::~MainWindowController() {
  if (m_window) m_window->removeEventFilter(this);
}

QVariantMap MainWindowController::initialWindowProperties(QSize defaultSize, QSize minimumSize) const {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
  const QScreen* primary = QGuiApplication::primaryScreen();
  std::optional<QRect> remembered;
  if (const auto stored = m_deps.preferences->stringValue(kGeometryKey)) {
    remembered = decodeWindowGeometry(QString::fromStdString(*stored));
  }
  const QRect geometry = placeMainWindow(remembered, areas, primary ? primary->availableGeometry() : QRect(),
                                         defaultSize, minimumSize);
  QVariantMap properties{{QStringLiteral("x"), geometry.x()},
                         {QStringLiteral("y"), geometry.y()},
                         {QStringLiteral("width"), geometry.width()},
                         {QStringLiteral("height"), geometry.height()}};
  if (m_deps.preferences->boolValue(kMaximizedKey).value_or(false)) {
    properties.insert(QStringLiteral("visibility"), QWindow::Maximized);
  }
  return properties;
}

void MainWindowController::attach(QWindow* window) {
  if (m_window) m_window->removeEventFilter(this);
  m_window = window;
  if (!m_window) return;
  m_window->installEventFilter(this);
  m_normalGeometry = m_window->geometry();
  for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged}) {
    connect(m_window, changed, this, &MainWindowController::noteNormalGeometry);
  }
}

void MainWindowController::noteNormalGeometry() {
  // A maximised or full-screen window keeps the size it had before.
  if (m_window && m_window->isVisible() && m_window->windowStates() == Qt::WindowNoState) {
    m_normalGeometry = m_window->geometry();
  }
}

bool MainWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && event->type() == QEvent::Close) {
    // Hidden rather than closed: the platform window and the screens stay,
    // so the window comes back as it was.
    event->accept();
    closedByUser();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

QString MainWindowController::noticeTitle() {
  return tr("Kelvra keeps tracking");
}

QString MainWindowController::noticeBody() {
  return tr(
      "The window is closed, but Kelvra keeps recording your screen time. Open Kelvra again to "
      "bring the window back. To stop it, choose File \u2192 Quit (Ctrl+Q).");
}

// The same words, read once the window is back.
QString MainWindowController::noticeInWindowBody() {
  return tr(
      "When its window is closed, Kelvra keeps recording your screen time. Open Kelvra again to "
      "bring the window back. To stop it, choose File \u2192 Quit (Ctrl+Q).");
}

void MainWindowController::closedByUser() {
  if (!m_window || !m_window->isVisible()) return;
  // A close while the window shows the notice: it has been seen.
  if (!m_closeNotice.isEmpty()) noticeRead();
  hideWindow();
  const bool trayShown = m_deps.trayShown && m_deps.trayShown();
  if (trayShown || m_noticeOwed || m_deps.preferences->boolValue(kNoticeShownKey).value_or(false)) return;
  // Said once: remembered when a notification server showed it, or when
  // the window's own words were read.
  m_noticeOwed = true;
  sendNotice();
}

void MainWindowController::sendNotice() {
  if (!m_deps.notifier || !m_deps.notifier->isAvailable()) {
    logLine("KelvraApp", "No session bus to say that Kelvra keeps running; the window says it when it is back");
    return;
  }
  m_noticeSending = true;
  if (!m_noticeDeadline) {
    m_noticeDeadline = new QTimer(this);
    m_noticeDeadline->setSingleShot(true);
    connect(m_noticeDeadline, &QTimer::timeout, this, [this] {
      logLine("KelvraApp", "No notification server showed that Kelvra keeps running within " +
                               std::to_string(m_deps.noticeDeadline.count()) + " ms; the window says it");
      showOwedNoticeInWindow();
    });
  }
  m_noticeDeadline->start(m_deps.noticeDeadline);
  QPointer<MainWindowController> self(this);
  platform::DesktopNotification notice;
  notice.summary = noticeTitle();
  notice.body = noticeBody();
  notice.hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kelvra"));
  m_deps.notifier->notify(notice, [self](quint32 id, const QString& error) {
    if (!self) return;
    self->m_noticeSending = false;
    const bool late = !self->m_noticeDeadline->isActive();
    self->m_noticeDeadline->stop();
    if (id == 0) {
      // Past the deadline its line has said so already.
      if (!late) {
        logLine("KelvraApp", "No notification server showed that Kelvra keeps running (" + error.toStdString() +
                                 "); the window says it");
      }
      self->showOwedNoticeInWindow();
      return;
    }
    if (late) logLine("KelvraApp", "The notification server showed that Kelvra keeps running after all");
    // Words the window shows already stay until they are read.
    self->m_noticeOwed = false;
    self->m_deps.preferences->setBool(kNoticeShownKey, true);
  });
}

void MainWindowController::hideWindow() {
  if (!m_window || !m_window->isVisible()) return;
  rememberGeometry();
  m_window->hide();
  logLine("KelvraApp", "The main window was closed; Kelvra keeps running");
  Q_EMIT hiddenByClose();
}

void MainWindowController::showOwedNoticeInWindow() {
  // Still on its way to the server, hidden, or said already: later.
  if (!m_noticeOwed || !m_closeNotice.isEmpty() || !m_window || !m_window->isVisible()) return;
  if (m_noticeSending && m_noticeDeadline && m_noticeDeadline->isActive()) return;
  m_closeNotice = noticeInWindowBody();
  Q_EMIT closeNoticeChanged();
}

void MainWindowController::noticeRead() {
  if (m_closeNotice.isEmpty()) return;
  m_closeNotice.clear();
  m_noticeOwed = false;
  m_deps.preferences->setBool(kNoticeShownKey, true);
  Q_EMIT closeNoticeChanged();
}

void MainWindowController::show() {
  if (!m_window) return;
  Qt::WindowStates states = m_window->windowStates();
  if (states.testFlag(Qt::WindowMinimized)) m_window->setWindowStates(states & ~Qt::WindowMinimized);
  m_window->show();
  m_window->raise();
  m_window->requestActivate();
  showOwedNoticeInWindow();
}

void MainWindowController::rememberGeometry() {
  if (!m_window || !m_window->isVisible()) return;
  noteNormalGeometry();
  if (m_normalGeometry.isValid()) {
    m_deps.preferences->setString(kGeometryKey, encodeWindowGeometry(m_normalGeometry).toStdString());
  }
  m_deps.preferences->setBool(kMaximizedKey, m_window->windowStates().testFlag(Qt::WindowMaximized));
}

}  // namespace kelvra
