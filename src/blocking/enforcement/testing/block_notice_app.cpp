// Shows the app-block notice the way the enforcer does under the session's
// compositor: the window manager is told first (sway's criteria), then the
// window appears. Prints "shown" and runs until its standard input closes.
// The notice tests run it under a real compositor.
#include <QApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>

#include "blocking/enforcement/app_block_notice_window.h"
#include "blocking/enforcement/platform_app_block_controller.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/front_window_source.h"

int main(int argc, char** argv) {
  using namespace kelvra;
  QApplication application(argc, argv);
  const platform::FakeAppRegistry apps;
  auto controller = createLinuxAppBlockController({}, apps, platform::FrontWindowBackend::wlroots);
  controller->prepareNoticeWindow(std::string(kAppBlockNoticeTitle));
  AppBlockNoticeWindowController notice;
  notice.setHidePlace(controller->hidePlace());
  notice.show(AppBlockCandidate::make("org.example.Game", "Game", 2), AppBlockMatch{},
              indefiniteBlockEndDate, AppBlockEnforcementAction::showCountdownAndHide);
  std::printf("shown\n");
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
    char buffer[64];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) application.quit();
  });
  return application.exec();
}
