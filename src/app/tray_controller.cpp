#include "app/tray_controller.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "base/log.h"

namespace kelvra {

TrayController::TrayController(QObject* parent) : QObject(parent) {
  m_icon = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/Kelvra/App/icons/tray.svg")));
  m_icon->setToolTip(QStringLiteral("Kelvra"));
  connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
      Q_EMIT activated(m_icon->geometry());
    }
  });
  // A context menu for desktops whose tray only offers menus.
  auto* menu = new QMenu();
  connect(m_icon.get(), &QObject::destroyed, menu, &QObject::deleteLater);
  QAction* open = menu->addAction(tr("Open kelvra"));
  connect(open, &QAction::triggered, this, &TrayController::showMainWindowRequested);
  QAction* quit = menu->addAction(tr("Quit"));
  connect(quit, &QAction::triggered, this, &TrayController::quitRequested);
  m_icon->setContextMenu(menu);
}

TrayController::~TrayController() = default;

bool TrayController::isTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayController::setShown(bool shown) {
  if (shown && !isTrayAvailable()) {
    if (!m_reportedMissingTray) {
      m_reportedMissingTray = true;
      logLine("KelvraApp", "This desktop offers no tray; launching Kelvra again brings its window back",
              LogLevel::Warning);
    }
    return;
  }
  if (m_icon->isVisible() == shown) return;
  m_icon->setVisible(shown);
  Q_EMIT shownChanged(shown);
}

bool TrayController::isShown() const { return m_icon->isVisible(); }

void TrayController::setLabel(const QString& text) {
  m_icon->setToolTip(text.isEmpty() ? QStringLiteral("Kelvra") : QStringLiteral("Kelvra — ") + text);
}

QString TrayController::label() const { return m_icon->toolTip(); }

void TrayController::setShowsClock(bool showsClock) {
  if (showsClock == m_showsClock) return;
  m_showsClock = showsClock;
  m_icon->setIcon(QIcon(showsClock ? QStringLiteral(":/Kelvra/App/icons/tray.svg")
                                   : QStringLiteral(":/Kelvra/App/icons/kelvra.svg")));
}

}  // namespace kelvra
