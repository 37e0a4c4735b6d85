#include "blocking/enforcement/app_block_notice_window.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QDateTime>
#include <QScreen>
#include <QVBoxLayout>

#include "blocking/enforcement/app_block_activation_watcher.h"

namespace kelvra {

AppBlockNoticeWindowController::AppBlockNoticeWindowController(const Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock) {
  m_timer.setObjectName(QStringLiteral("kelvra.app-block-notice"));
  m_timer.setInterval(1000);
  m_timer.setTimerType(Qt::CoarseTimer);
  connect(&m_timer, &QTimer::timeout, this, &AppBlockNoticeWindowController::tick);
}

AppBlockNoticeWindowController::~AppBlockNoticeWindowController() { delete m_window.data(); }

void AppBlockNoticeWindowController::build() {
  auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                          Qt::WindowCloseButtonHint);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setWindowTitle(QStringLiteral("Blocked by kelvra"));
  window->resize(460, 220);
  auto* layout = new QVBoxLayout(window);
  layout->setSpacing(12);
  layout->setContentsMargins(24, 22, 24, 22);
  m_messageLabel = new QLabel(window);
  QFont messageFont = m_messageLabel->font();
  messageFont.setPointSize(20);
  messageFont.setWeight(QFont::DemiBold);
  m_messageLabel->setFont(messageFont);
  m_messageLabel->setWordWrap(true);
  // Names come from other programs' windows: never markup.
  m_messageLabel->setTextFormat(Qt::PlainText);
  m_detailLabel = new QLabel(window);
  QFont detailFont = m_detailLabel->font();
  detailFont.setPointSize(14);
  m_detailLabel->setFont(detailFont);
  m_detailLabel->setWordWrap(true);
  m_detailLabel->setTextFormat(Qt::PlainText);
  m_detailLabel->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(m_messageLabel);
  layout->addWidget(m_detailLabel);
  layout->addStretch(1);
  if (const auto* screen = QGuiApplication::primaryScreen()) {
    window->move(screen->availableGeometry().center() - window->rect().center());
  }
  m_window = window;
}

void AppBlockNoticeWindowController::updateText() {
  const auto texts = appBlockNoticeTexts(
      m_app, m_match, m_blockedUntil, m_action, m_clock.secondsSince1970(), [](double seconds) {
        const auto time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000)).time();
        return QLocale().toString(time, QLocale::ShortFormat).toStdString();
      },
      m_actionPerformed);
  m_messageLabel->setText(QString::fromStdString(texts.message));
  m_detailLabel->setText(QString::fromStdString(texts.detail));
}

void AppBlockNoticeWindowController::show(const AppBlockCandidate& app, const AppBlockMatch& match,
                                          double blockedUntil, AppBlockEnforcementAction action) {
  m_app = app;
  m_match = match;
  m_blockedUntil = blockedUntil;
  m_action = action;
  m_actionPerformed.reset();
  if (!m_window) build();
  updateText();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
  m_timer.stop();
  if (!isIndefiniteBlockEnd(blockedUntil)) m_timer.start();
}

void AppBlockNoticeWindowController::setActionPerformed(bool performed) {
  m_actionPerformed = performed;
  if (m_window) updateText();
}

void AppBlockNoticeWindowController::tick() {
  // Closed by the user: no countdown to keep current.
  if (!m_window || !m_window->isVisible()) {
    m_timer.stop();
    return;
  }
  if (m_clock.secondsSince1970() >= m_blockedUntil) {
    close();
    return;
  }
  updateText();
}

void AppBlockNoticeWindowController::close() {
  m_timer.stop();
  if (m_window) m_window->hide();
}

}  // namespace kelvra
