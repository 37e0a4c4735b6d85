#include "blocking/enforcement/platform_app_block_controller.h"

namespace kelvra {
namespace {

platform::AppWindowQuery queryFor(const AppBlockCandidate& app) {
  return {app.identifier, app.processIdentifier};
}

}  // namespace

PlatformAppBlockController::PlatformAppBlockController(
    std::unique_ptr<platform::AppWindowController> windows, std::function<void()> activateSelf)
    : m_windows(std::move(windows)), m_activateSelf(std::move(activateSelf)) {}

bool PlatformAppBlockController::hide(const AppBlockCandidate& app) {
  return m_windows->minimizeWindows(queryFor(app));
}

bool PlatformAppBlockController::terminate(const AppBlockCandidate& app) {
  return m_windows->closeWindows(queryFor(app));
}

void PlatformAppBlockController::activateSelf() {
  if (m_activateSelf) m_activateSelf();
}

std::unique_ptr<AppBlockControlling> createLinuxAppBlockController(
    std::function<void()> activateSelf) {
  return std::make_unique<PlatformAppBlockController>(platform::createLinuxAppWindowController(),
                                                      std::move(activateSelf));
}

std::unique_ptr<AppBlockControlling> createLinuxAppBlockController(
    std::function<void()> activateSelf, const platform::AppRegistry& registry, platform::FrontWindowBackend backend) {
  return std::make_unique<PlatformAppBlockController>(platform::createSessionAppWindowController(registry, backend),
                                                      std::move(activateSelf));
}

}  // namespace kelvra
