// An app without a desktop entry, blocked by the name a user types: a real
// X window of class XCalc (instance xcalc, as the calculator's own window
// is) under openbox, the add form's check of "xcalc", the enforcer and the
// X11 window control. Skips where openbox is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>

#include "blocking/block_uuid.h"
#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/enforcement/platform_app_block_controller.h"
#include "blocking/ui/block_input_check.h"
#include "platform/app_control/linux/xcb_app_window_controller.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/linux/xcb_front_window_source.h"
#include "platform/testing/openbox_session.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using platform::testing::waitForCondition;

struct SilentPresenter final : AppBlockNoticePresenting {
  void present(const AppBlockCandidate&, const AppBlockMatch&, double, AppBlockEnforcementAction) override {}
};

TEST(AppBlockByName, AWindowOfClassXCalcIsBlockedByTypingXcalc) {
  platform::testing::OpenboxSession openbox;
  if (!openbox.isRunning()) GTEST_SKIP() << openbox.whyNotRunning();
  // Installed apps, none of them the calculator.
  const platform::FakeAppRegistry registry({{"firefox-esr", "Firefox ESR", "", {}, "", "firefox-esr"}});
  const auto window = openbox.mapAppWindow("xcalc", "XCalc");
  ASSERT_NE(window, 0u) << "openbox did not manage the window";

  auto windows = std::make_unique<platform::XcbAppWindowController>(nullptr, &registry);
  auto* x11 = windows.get();
  PlatformAppBlockController controller(std::move(windows), [] { return std::optional<unsigned>(); });
  platform::XcbFrontWindowSource front(registry);
  ASSERT_TRUE(front.isAvailable());

  // Typed while the calculator is open, the name becomes what the tracker
  // records for it; typed before it ever ran, the name as typed.
  BlockInputContext context;
  context.registry = &registry;
  context.protectedAppIdentifiers = AppBlockEnforcer::defaultProtectedAppIdentifiers();
  context.runningApps = x11->runningApplications();
  const auto whileOpen = checkBlockInput(BlockTargetType::app, "xcalc", "", context);
  ASSERT_TRUE(whileOpen.isValid()) << whileOpen.error;
  EXPECT_EQ(whileOpen.value, "XCalc");
  context.runningApps.clear();
  const auto beforeItRan = checkBlockInput(BlockTargetType::app, "xcalc", "", context);
  ASSERT_TRUE(beforeItRan.isValid()) << beforeItRan.error;
  EXPECT_EQ(beforeItRan.value, "xcalc");

  for (const auto& value : {whileOpen.value, beforeItRan.value}) {
    SCOPED_TRACE(value);
    testing::TempDir dir;
    auto store = std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
    BlockRule rule;
    rule.id = BlockUuid::random();
    rule.target = {BlockTargetType::app, value, whileOpen.displayName};
    rule.enforcementMode = BlockEnforcementMode::appFocus;
    store->upsertRule(rule);
    BlockState state;
    state.target = rule.target;
    state.ruleID = rule.id;
    state.blockedUntil = indefiniteBlockEndDate;
    state.updatedAt = 1;
    store->upsertState(state);
    SilentPresenter presenter;
    AppBlockEnforcer enforcer(store, {}, controller, presenter, Clock::system(), {});

    // The calculator comes to the front (back from the last round's hide),
    // as the tracker sees it.
    openbox.activate(window);
    ASSERT_TRUE(waitForCondition([&] {
      QCoreApplication::processEvents();
      return !x11->isMinimized(window) && front.frontWindowDetails().application == "XCalc";
    }));
    const auto details = front.frontWindowDetails();
    EXPECT_EQ(details.windowClassNames, (std::vector<std::string>{"xcalc", "XCalc"}));
    auto candidate = AppBlockCandidate::make(*details.application, *details.application, details.processId);
    candidate.windowClassNames = details.windowClassNames;

    const auto result = enforcer.evaluateFrontmostApp(candidate);
    ASSERT_TRUE(result) << "the block did not match the calculator's window";
    EXPECT_EQ(result->match.activeBlock.state.target.value, value);
    EXPECT_TRUE(waitForCondition([&] { return x11->isMinimized(window); }));
  }
}

}  // namespace
}  // namespace kelvra
