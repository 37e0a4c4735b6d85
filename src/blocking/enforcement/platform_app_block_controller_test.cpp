#include "blocking/enforcement/platform_app_block_controller.h"

#include <gtest/gtest.h>

#include "platform/app_control/fake/fake_app_window_controller.h"

namespace kelvra {
namespace {

TEST(PlatformAppBlockController, MapsActionsOntoWindowControl) {
  auto windows = std::make_unique<platform::FakeAppWindowController>();
  auto* fake = windows.get();
  std::optional<unsigned> mainWindow = 0x4400007;
  PlatformAppBlockController controller(std::move(windows), [&] { return mainWindow; });

  EXPECT_TRUE(controller.hide(AppBlockCandidate::make(" org.example.Game ", {}, 42)));
  fake->closeAnswer = false;
  EXPECT_FALSE(controller.terminate(AppBlockCandidate::make("org.example.Game", {}, {})));
  controller.activateSelf();
  mainWindow.reset();  // closed to the tray: nothing to bring forward
  controller.activateSelf();
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"minimize:org.example.Game", "close:org.example.Game",
                                                   "activate:" + std::to_string(0x4400007)}));

  PlatformAppBlockController withoutShell(std::make_unique<platform::FakeAppWindowController>(),
                                          {});
  withoutShell.activateSelf();  // nothing to call, no crash
}

}  // namespace
}  // namespace kelvra
