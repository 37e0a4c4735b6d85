// The tracker over the GNOME Shell front-window source, against a stand-in
// shell on the private session bus: our extension switched off by the user,
// or by GNOME at the lock screen, stores nothing for the last app.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/app_registry/app_registry.h"
#include "platform/front_window/linux/gnome_shell_front_window_source.h"
#include "platform/secure_input/secure_input_source.h"
#include "platform/session/fake/fake_session_event_source.h"
#include "platform/testing/fake_gnome_shell.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"
#include "tracking/active_app_tracker.h"

namespace kelvra {
namespace {

using platform::testing::FakeGnomeShell;
using platform::testing::ShellFocus;

class Recorder final : public UsageRowWriting {
 public:
  bool insertUsageRow(const RecordedSession& session) override {
    std::lock_guard lock(mutex);
    rows.push_back(session);
    return true;
  }
  std::vector<RecordedSession> snapshot() {
    std::lock_guard lock(mutex);
    return rows;
  }
  std::mutex mutex;
  std::vector<RecordedSession> rows;
};

const ShellFocus kFiles{QStringLiteral("org.gnome.Nautilus.desktop"),
                        QStringLiteral("org.gnome.Nautilus"), QStringLiteral("org.gnome.Nautilus"),
                        QStringLiteral("Home"), 0};
const ShellFocus kFirefox{QStringLiteral("firefox-esr.desktop"), QStringLiteral("firefox-esr"),
                          QStringLiteral("Navigator"), QStringLiteral("Page"), 0};

TEST(GnomeShellTracking, NothingIsStoredWhileTheExtensionIsOff) {
  const platform::FakeAppRegistry apps{
      {{"firefox-esr", "Firefox ESR", "firefox-esr", {"Network"}, "", ""},
       {"org.gnome.Nautilus", "Files", "", {}, "", ""}}};
  int index = 0;
  for (const auto release : {FakeGnomeShell::Release::gnome43, FakeGnomeShell::Release::gnome45}) {
    SCOPED_TRACE(release == FakeGnomeShell::Release::gnome43 ? "GNOME 43" : "GNOME 45+");
    FakeGnomeShell shell(QStringLiteral("tracked-shell-%1").arg(++index));
    shell.focus(kFiles);
    shell.enableExtension(release);
    platform::GnomeShellFrontWindowSource front(apps, QDBusConnection::sessionBus());
    ASSERT_TRUE(kelvra::testing::waitUntil(
        [&] { return front.frontmostApplication() == "org.gnome.Nautilus"; }));

    kelvra::testing::TempDir dir;
    ManualClock clock{1'750'000'000.0};
    platform::FakeSessionEventSource session;
    platform::FakeSecureInputSource secure;
    Recorder writer;
    NullAppBlockingEventDispatcher dispatcher;
    SerialWorkQueue queue{"kelvra.active-app-tracker"};
    ActiveAppTracker::Dependencies deps;
    deps.frontWindow = &front;
    deps.sessionEvents = &session;
    deps.secureInput = &secure;
    deps.clock = &clock;
    deps.usageWriter = &writer;
    deps.blockingDispatcher = &dispatcher;
    deps.deviceId = [] { return std::string("device"); };
    deps.currentSessionFile = dir / "kelvra/current_session.json";
    deps.queue = &queue;
    ActiveAppTracker tracker(std::move(deps));
    tracker.start();
    EXPECT_EQ(tracker.currentSnapshot().bundleID, "org.gnome.Nautilus");

    // Switched off (the user, or the lock screen): the session ends then.
    clock.advanceSeconds(5);
    shell.disableExtension(release);
    ASSERT_TRUE(kelvra::testing::waitUntil([&] { return !tracker.currentSnapshot().bundleID; }));
    ASSERT_TRUE(queue.waitForIdle(5000));
    EXPECT_FALSE(std::filesystem::exists(dir / "kelvra/current_session.json"));

    // Ten seconds off, while another window comes to the front.
    clock.advanceSeconds(10);
    shell.focus(kFirefox);
    kelvra::testing::pumpFor(100);
    EXPECT_FALSE(tracker.currentSnapshot().bundleID);

    // Back on (the user, or the unlock): the window in front from then on.
    shell.enableExtension(release);
    ASSERT_TRUE(kelvra::testing::waitUntil(
        [&] { return tracker.currentSnapshot().bundleID == "firefox-esr"; }));
    EXPECT_EQ(tracker.currentSnapshot().switchTime, clock.now());
    clock.advanceSeconds(3);
    tracker.stop();

    const auto rows = writer.snapshot();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].appName, "org.gnome.Nautilus");
    EXPECT_DOUBLE_EQ(rows[0].durationSeconds, 5);
    EXPECT_EQ(rows[1].appName, "firefox-esr");
    EXPECT_DOUBLE_EQ(rows[1].durationSeconds, 3);
    EXPECT_DOUBLE_EQ(rows[1].sourceTimestamp, 1'750'000'015.0);
  }
}

}  // namespace
}  // namespace kelvra
