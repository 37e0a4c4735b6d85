#include "blocking/enforcement/platform_app_block_controller.h"

#include <gtest/gtest.h>

#include "platform/app_control/fake/fake_app_window_controller.h"

namespace kelvra {
namespace {

TEST(PlatformAppBlockController, MapsActionsOntoWindowControl) {
  auto windows = std::make_unique<platform::FakeAppWindowController>();
  auto* fake = windows.get();
  int activations = 0;
  PlatformAppBlockController controller(std::move(windows), [&] { ++activations; });

  EXPECT_TRUE(controller.hide(AppBlockCandidate::make(" org.example.Game ", {}, 42)));
  fake->closeAnswer = false;
  EXPECT_FALSE(controller.terminate(AppBlockCandidate::make("org.example.Game", {}, {})));
  controller.activateSelf();
  EXPECT_EQ(fake->calls,
            (std::vector<std::string>{"minimize:org.example.Game", "close:org.example.Game"}));
  EXPECT_EQ(activations, 1);

  PlatformAppBlockController withoutShell(std::make_unique<platform::FakeAppWindowController>(),
                                          {});
  withoutShell.activateSelf();  // nothing to call, no crash
}

}  // namespace
}  // namespace kelvra
