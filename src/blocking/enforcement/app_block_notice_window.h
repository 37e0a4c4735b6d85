#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "base/clock.h"
#include "blocking/enforcement/app_block_enforcer.h"

namespace kelvra {

// The notice's colours, from the application's theme (the composition root
// passes them in and again when the theme changes).
struct AppBlockNoticeColors {
  QColor background;
  QColor text;
  QColor secondaryText;
  // The Close button: bordered, as the application's own buttons.
  QColor control;
  QColor controlHover;
  QColor controlBorder;
  friend bool operator==(const AppBlockNoticeColors&, const AppBlockNoticeColors&) = default;
};

// The small always-on-top notice shown before an app block acts: one
// window, reused by every notice; a block with an end counts down once a
// second and closes itself when the block is over, and any notice closes
// when the enforcer withdraws it (its block went). Fixed in size, so tiling
// window managers float it; shown without taking the focus; closed with its
// own Close button too, on every desktop. Main thread only.
class AppBlockNoticeWindowController : public QObject {
  Q_OBJECT
 public:
  static constexpr int kWidth = 460;

  explicit AppBlockNoticeWindowController(const Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~AppBlockNoticeWindowController() override;

  void show(const AppBlockCandidate& app, const AppBlockMatch& match, double blockedUntil,
            AppBlockEnforcementAction action);
  // The outcome of the action the shown notice announced.
  void setActionPerformed(bool performed);
  void setHidePlace(AppBlockHidePlace place);
  // The theme's colours; before the first call the desktop's palette.
  void setColors(const AppBlockNoticeColors& colors);
  void tick();
  void close();

  QWidget* window() const { return m_window; }
  QString messageText() const { return m_messageLabel ? m_messageLabel->text() : QString(); }
  QString detailText() const { return m_detailLabel ? m_detailLabel->text() : QString(); }
  QPushButton* closeButton() const { return m_closeButton; }
  bool isCounting() const { return m_timer.isActive(); }

 private:
  void build();
  void applyColors();
  void updateText();

  const Clock& m_clock;
  QPointer<QWidget> m_window;
  QLabel* m_messageLabel = nullptr;
  QLabel* m_detailLabel = nullptr;
  QPushButton* m_closeButton = nullptr;
  QTimer m_timer;
  AppBlockCandidate m_app;
  AppBlockMatch m_match;
  double m_blockedUntil = 0;
  AppBlockEnforcementAction m_action = AppBlockEnforcementAction::showCountdownAndHide;
  std::optional<bool> m_actionPerformed;
  AppBlockHidePlace m_hidePlace = AppBlockHidePlace::minimized;
  std::optional<AppBlockNoticeColors> m_colors;
};

// The live presenter: forwards to one controller.
class AppBlockNoticeWindowPresenter final : public AppBlockNoticePresenting {
 public:
  explicit AppBlockNoticeWindowPresenter(AppBlockNoticeWindowController& controller)
      : m_controller(controller) {}
  void present(const AppBlockCandidate& app, const AppBlockMatch& match, double blockedUntil,
               AppBlockEnforcementAction action) override {
    m_controller.show(app, match, blockedUntil, action);
  }
  void actionFinished(bool didPerformAction) override { m_controller.setActionPerformed(didPerformAction); }
  void setHidePlace(AppBlockHidePlace place) override { m_controller.setHidePlace(place); }
  void withdraw() override { m_controller.close(); }

 private:
  AppBlockNoticeWindowController& m_controller;
};

}  // namespace kelvra
