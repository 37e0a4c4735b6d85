#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/clock.h"
#include "blocking/enforcement/app_block_enforcer.h"

namespace kelvra {

// The small always-on-top notice shown before an app block acts: one
// window, reused by every notice; a block with an end counts down once a
// second and closes itself when the block is over. Main thread only.
class AppBlockNoticeWindowController : public QObject {
  Q_OBJECT
 public:
  explicit AppBlockNoticeWindowController(const Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~AppBlockNoticeWindowController() override;

  void show(const AppBlockCandidate& app, const AppBlockMatch& match, double blockedUntil,
            AppBlockEnforcementAction action);
  // The outcome of the action the shown notice announced.
  void setActionPerformed(bool performed);
  void tick();
  void close();

  QWidget* window() const { return m_window; }
  QString messageText() const { return m_messageLabel ? m_messageLabel->text() : QString(); }
  QString detailText() const { return m_detailLabel ? m_detailLabel->text() : QString(); }
  bool isCounting() const { return m_timer.isActive(); }

 private:
  void build();
  void updateText();

  const Clock& m_clock;
  QPointer<QWidget> m_window;
  QLabel* m_messageLabel = nullptr;
  QLabel* m_detailLabel = nullptr;
  QTimer m_timer;
  AppBlockCandidate m_app;
  AppBlockMatch m_match;
  double m_blockedUntil = 0;
  AppBlockEnforcementAction m_action = AppBlockEnforcementAction::showCountdownAndHide;
  std::optional<bool> m_actionPerformed;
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

 private:
  AppBlockNoticeWindowController& m_controller;
};

}  // namespace kelvra
