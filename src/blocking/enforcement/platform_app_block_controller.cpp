#include "blocking/enforcement/platform_app_block_controller.h"

namespace kelvra {
namespace {

platform::AppWindowQuery queryFor(const AppBlockCandidate& app) {
  return {app.identifier, app.processIdentifier};
}

}  // namespace

PlatformAppBlockController::PlatformAppBlockController(
    std::unique_ptr<platform::AppWindowController> windows, OwnWindow ownWindow)
    : m_windows(std::move(windows)), m_ownWindow(std::move(ownWindow)) {}

bool PlatformAppBlockController::hide(const AppBlockCandidate& app) {
  return m_windows->minimizeWindows(queryFor(app));
}

bool PlatformAppBlockController::terminate(const AppBlockCandidate& app) {
  return m_windows->closeWindows(queryFor(app));
}

bool PlatformAppBlockController::restore(const AppBlockCandidate& app) {
  return m_windows->restoreWindows(queryFor(app));
}

AppBlockHidePlace PlatformAppBlockController::hidePlace() const {
  return m_windows->hidePlace() == platform::AppHidePlace::scratchpad
             ? AppBlockHidePlace::scratchpad
             : AppBlockHidePlace::minimized;
}

void PlatformAppBlockController::prepareNoticeWindow(const std::string& title) {
  m_windows->floatOwnWindowsWithoutFocus(title);
}

void PlatformAppBlockController::activateSelf() {
  if (!m_ownWindow) return;
  if (const auto window = m_ownWindow()) m_windows->activateWindow(*window);
}

std::unique_ptr<AppBlockControlling> createLinuxAppBlockController(PlatformAppBlockController::OwnWindow ownWindow) {
  return std::make_unique<PlatformAppBlockController>(platform::createLinuxAppWindowController(),
                                                      std::move(ownWindow));
}

std::unique_ptr<AppBlockControlling> createLinuxAppBlockController(PlatformAppBlockController::OwnWindow ownWindow,
                                                                  const platform::AppRegistry& registry,
                                                                  platform::FrontWindowBackend backend) {
  return std::make_unique<PlatformAppBlockController>(platform::createSessionAppWindowController(registry, backend),
                                                      std::move(ownWindow));
}

}  // namespace kelvra
