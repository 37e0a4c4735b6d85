#include "blocking/enforcement/app_block_notice_window.h"

#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "blocking/enforcement/app_block_activation_watcher.h"

namespace kelvra {

namespace {

constexpr int kMinimumHeight = 160;

QString rgb(const QColor& color) {
  return color.name(QColor::HexRgb);
}

}  // namespace

AppBlockNoticeWindowController::AppBlockNoticeWindowController(const Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock) {
  m_timer.setObjectName(QStringLiteral("kelvra.app-block-notice"));
  m_timer.setInterval(1000);
  m_timer.setTimerType(Qt::CoarseTimer);
  connect(&m_timer, &QTimer::timeout, this, &AppBlockNoticeWindowController::tick);
}

AppBlockNoticeWindowController::~AppBlockNoticeWindowController() { delete m_window.data(); }

void AppBlockNoticeWindowController::build() {
  // A dialog of fixed size: tiling window managers (sway, i3) float such a
  // window instead of giving it a tile of the screen.
  auto* window = new QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                          Qt::WindowCloseButtonHint);
  window->setObjectName(QStringLiteral("kelvraBlockNotice"));
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_StyledBackground);
  window->setWindowTitle(QString::fromUtf8(kAppBlockNoticeTitle.data(),
                                           static_cast<qsizetype>(kAppBlockNoticeTitle.size())));
  auto* layout = new QVBoxLayout(window);
  layout->setSpacing(12);
  layout->setContentsMargins(24, 22, 24, 22);
  m_messageLabel = new QLabel(window);
  m_messageLabel->setObjectName(QStringLiteral("message"));
  QFont messageFont = m_messageLabel->font();
  messageFont.setPixelSize(20);
  messageFont.setWeight(QFont::DemiBold);
  m_messageLabel->setFont(messageFont);
  m_messageLabel->setWordWrap(true);
  // Names come from other programs' windows: never markup.
  m_messageLabel->setTextFormat(Qt::PlainText);
  m_detailLabel = new QLabel(window);
  m_detailLabel->setObjectName(QStringLiteral("detail"));
  QFont detailFont = m_detailLabel->font();
  detailFont.setPixelSize(14);
  m_detailLabel->setFont(detailFont);
  m_detailLabel->setWordWrap(true);
  m_detailLabel->setTextFormat(Qt::PlainText);
  m_detailLabel->setForegroundRole(QPalette::PlaceholderText);
  // A close control of its own: not every window manager draws one (sway
  // draws a title bar without any).
  m_closeButton = new QPushButton(QStringLiteral("Close"), window);
  m_closeButton->setAutoDefault(false);
  m_closeButton->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(m_closeButton, &QPushButton::clicked, this, &AppBlockNoticeWindowController::close);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_closeButton);
  layout->addWidget(m_messageLabel);
  layout->addWidget(m_detailLabel);
  layout->addStretch(1);
  layout->addLayout(buttons);
  m_window = window;
  applyColors();
  window->setFixedSize(kWidth, kMinimumHeight);
  if (const auto* screen = QGuiApplication::primaryScreen()) {
    window->move(screen->availableGeometry().center() - window->rect().center());
  }
}

void AppBlockNoticeWindowController::setColors(const AppBlockNoticeColors& colors) {
  m_colors = colors;
  applyColors();
}

void AppBlockNoticeWindowController::applyColors() {
  if (!m_window || !m_colors) return;
  const auto& c = *m_colors;
  m_window->setStyleSheet(
      QStringLiteral(
          "QWidget#kelvraBlockNotice { background: %1; }"
          "QLabel#message { color: %2; }"
          "QLabel#detail { color: %3; }"
          "QPushButton { background: %4; color: %2; border: 1px solid %5; border-radius: 6px;"
          " min-height: 26px; padding: 0 14px; }"
          "QPushButton:hover { background: %6; }")
          .arg(rgb(c.background), rgb(c.text), rgb(c.secondaryText), rgb(c.control),
               rgb(c.controlBorder), rgb(c.controlHover)));
  // The style sheet's colour is the text role's; the desktop's dimmed one goes.
  m_detailLabel->setForegroundRole(QPalette::WindowText);
}

void AppBlockNoticeWindowController::setHidePlace(AppBlockHidePlace place) {
  m_hidePlace = place;
  if (m_window) updateText();
}

void AppBlockNoticeWindowController::updateText() {
  const auto texts = appBlockNoticeTexts(
      m_app, m_match, m_blockedUntil, m_action, m_clock.secondsSince1970(),
      [](double seconds) {
        const auto time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000)).time();
        return QLocale().toString(time, QLocale::ShortFormat).toStdString();
      },
      m_actionPerformed, m_hidePlace);
  m_messageLabel->setText(QString::fromStdString(texts.message));
  m_detailLabel->setText(QString::fromStdString(texts.detail));
  // Taller for a long name or sentence, never wider: the size stays fixed
  // for the window manager.
  const int height = std::max(kMinimumHeight, m_window->layout()->totalHeightForWidth(kWidth));
  if (height != m_window->height()) m_window->setFixedSize(kWidth, height);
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
  // In front, but the focus stays where the user has it.
  m_window->show();
  m_window->raise();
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
