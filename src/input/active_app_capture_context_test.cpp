#include "input/active_app_capture_context.h"

#include <gtest/gtest.h>

#include "platform/front_window/fake/fake_front_window_source.h"
#include "platform/session/fake/fake_session_event_source.h"
#include "tests/support/temp_dir.h"
#include "tracking/active_app_tracker.h"

namespace kelvra {
namespace {

class NullUsageWriter final : public UsageRowWriting {
 public:
  bool insertUsageRow(const RecordedSession&) override { return true; }
};

TEST(ActiveAppCaptureContextTest, FollowsTheTracker) {
  testing::TempDir dir;
  ManualClock clock(1'700'000'000.0);
  platform::FakeFrontWindowSource front;
  platform::FakeSessionEventSource session;
  platform::FakeSecureInputSource secure(true);
  NullUsageWriter writer;
  NullAppBlockingEventDispatcher dispatcher;
  InlineWorkQueue queue;
  ActiveAppTracker::Dependencies deps;
  deps.frontWindow = &front;
  deps.sessionEvents = &session;
  deps.secureInput = &secure;
  deps.clock = &clock;
  deps.usageWriter = &writer;
  deps.blockingDispatcher = &dispatcher;
  deps.deviceId = [] { return std::string("d"); };
  deps.currentSessionFile = dir / "current_session.json";
  deps.queue = &queue;
  ActiveAppTracker tracker(std::move(deps));
  const auto context = captureContextFrom(tracker);

  EXPECT_FALSE(context().isScreenActive) << "nothing is recorded before tracking runs";
  front.setFrontSilently(std::string("org.example.Editor"));
  tracker.start();
  auto now = context();
  EXPECT_EQ(now.bundleID, "org.example.Editor");
  EXPECT_TRUE(now.isScreenActive);
  session.send(platform::PauseReason::locked, true);
  EXPECT_FALSE(context().isScreenActive);
  tracker.stop();
}

}  // namespace
}  // namespace kelvra
