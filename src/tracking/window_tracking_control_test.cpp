#include "tracking/window_tracking_control.h"

#include <gtest/gtest.h>

#include "platform/front_window/fake/fake_front_window_source.h"
#include "tests/support/event_waits.h"
#include "tracking/window_tracking_status.h"

namespace kelvra {
namespace {

using platform::FrontWindowBackend;
using platform::ShellExtensionState;

TEST(WindowTrackingControl, SaysWhatTracksAndWhatToDo) {
  struct Case {
    const char* name;
    WindowTrackingState state;
    const char* status;
    bool healthy;
    bool offersInstall;
    const char* phrase;  // part of the detail
  };
  const Case cases[] = {
      {"X11 session", {FrontWindowBackend::x11, false, true}, "Tracking", true, false, "Every window"},
      {"XWayland only", {FrontWindowBackend::x11, true, true}, "Tracking", false, false, "native Wayland apps are not"},
      {"wlroots", {FrontWindowBackend::wlroots, true, true}, "Tracking", true, false, "Wayland and XWayland"},
      {"KWin script loaded", {FrontWindowBackend::kwin, true, true}, "Tracking", true, false, "KWin script"},
      {"KWin refused the script", {FrontWindowBackend::kwin, true, false}, "Not tracking", false, false, "Restarting"},
      {"GNOME, no extension", {FrontWindowBackend::gnomeShell, true, false, ShellExtensionState::notInstalled},
       "Not tracking", false, true, "log out and back in"},
      {"GNOME, installed before this login", {FrontWindowBackend::gnomeShell, true, false, ShellExtensionState::needsLogin},
       "Not tracking", false, false, "loads new extensions at login"},
      {"GNOME, switched off", {FrontWindowBackend::gnomeShell, true, false, ShellExtensionState::disabled},
       "Not tracking", false, false, "switched off, so no app time is recorded"},
      {"GNOME, running", {FrontWindowBackend::gnomeShell, true, true, ShellExtensionState::enabled}, "Tracking", true,
       false, "GNOME Shell extension"},
      {"GNOME, enabled but silent",
       {FrontWindowBackend::gnomeShell, true, false, ShellExtensionState::enabled}, "Not tracking",
       false, false, "does not answer"},
      {"GNOME, broken", {FrontWindowBackend::gnomeShell, true, false, ShellExtensionState::failed}, "Not tracking",
       false, true, "error"},
      {"GNOME, files of an older Kelvra",
       {FrontWindowBackend::gnomeShell, true, false, ShellExtensionState::outdated}, "Not tracking",
       false, true, "Install it again"},
      // Installing again would change nothing: no button that loops.
      {"GNOME newer than the extension",
       {FrontWindowBackend::gnomeShell, true, false, ShellExtensionState::shellTooNew},
       "Not tracking", false, false, "newer"},
      {"unsupported Wayland", {FrontWindowBackend::none, true, false}, "Not tracking", false, false, "sway"},
  };
  for (const auto& c : cases) {
    const auto text = describeWindowTracking(c.state);
    EXPECT_EQ(text.status, c.status) << c.name;
    EXPECT_EQ(text.healthy, c.healthy) << c.name;
    EXPECT_EQ(text.offersExtensionInstall, c.offersInstall) << c.name;
    EXPECT_NE(text.detail.find(c.phrase), std::string::npos) << c.name << ": " << text.detail;
    EXPECT_FALSE(text.source.empty()) << c.name;
  }
}

class FakeInstaller final : public platform::ShellExtensionInstalling {
 public:
  void install(std::function<void(std::string)> done) override {
    installs += 1;
    state = ShellExtensionState::needsLogin;
    done(error);
  }
  void queryState(std::function<void(ShellExtensionState)> done) override { done(state); }
  ShellExtensionState state = ShellExtensionState::notInstalled;
  std::string error;
  int installs = 0;
};

TEST(WindowTrackingControl, FollowsTheExtensionOnGnome) {
  auto source = std::make_unique<platform::FakeFrontWindowSource>();
  source->setBackend(FrontWindowBackend::gnomeShell);
  source->setReporting(false);
  auto installer = std::make_unique<FakeInstaller>();
  auto* fakeInstaller = installer.get();
  LiveWindowTrackingControl control(std::move(source), true, std::move(installer));

  bool refreshed = false;
  control.refresh([&] { refreshed = true; });
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(control.state().extension, ShellExtensionState::notInstalled);
  EXPECT_TRUE(describeWindowTracking(control.state()).offersExtensionInstall);

  std::optional<std::string> result;
  control.installShellExtension([&](std::string error) { result = error; });
  ASSERT_EQ(result, "");
  EXPECT_EQ(fakeInstaller->installs, 1);
  // Installed, but this login's shell has not loaded it: the next step is a new login.
  EXPECT_EQ(control.state().extension, ShellExtensionState::needsLogin);

  fakeInstaller->error = "disk full";
  control.installShellExtension([&](std::string error) { result = error; });
  EXPECT_EQ(result, "disk full");
}

// Switched off (by the user, or by GNOME at the lock screen) while Kelvra
// runs: the card says so while it lasts, and "Tracking" again once it is back.
TEST(WindowTrackingControl, TheStatusFollowsTheExtensionSwitchedOffAndOn) {
  auto owned = std::make_unique<platform::FakeFrontWindowSource>();
  auto* source = owned.get();
  source->setBackend(FrontWindowBackend::gnomeShell);
  auto installer = std::make_unique<FakeInstaller>();
  auto* shell = installer.get();
  shell->state = ShellExtensionState::enabled;
  auto control = std::make_shared<LiveWindowTrackingControl>(std::move(owned), true, std::move(installer));
  WindowTrackingStatus status(control);
  int changes = 0;
  QObject::connect(&status, &WindowTrackingStatus::changed, [&] { ++changes; });
  EXPECT_EQ(status.status(), QStringLiteral("Tracking"));

  struct Step {
    ShellExtensionState shellSays;
    bool reporting;
    const char* status;
    const char* phrase;
  };
  const Step steps[] = {
      {ShellExtensionState::disabled, false, "Not tracking", "switched off"},
      {ShellExtensionState::enabled, true, "Tracking", "Every window"},
      {ShellExtensionState::enabled, false, "Not tracking", "does not answer"},
  };
  for (const auto& step : steps) {
    const int before = changes;
    shell->state = step.shellSays;
    source->setReporting(step.reporting);
    ASSERT_TRUE(kelvra::testing::waitUntil([&] { return changes > before; })) << step.status;
    EXPECT_EQ(status.status(), QString::fromLatin1(step.status));
    EXPECT_TRUE(status.detail().contains(QString::fromLatin1(step.phrase))) << status.detail().toStdString();
  }
}

TEST(WindowTrackingControl, ElsewhereNoShellIsAsked) {
  auto source = std::make_unique<platform::FakeFrontWindowSource>();
  source->setBackend(FrontWindowBackend::wlroots);
  auto installer = std::make_unique<FakeInstaller>();
  installer->state = ShellExtensionState::failed;
  LiveWindowTrackingControl control(std::move(source), true, std::move(installer));
  bool refreshed = false;
  control.refresh([&] { refreshed = true; });
  EXPECT_FALSE(refreshed);  // never inside the call
  ASSERT_TRUE(kelvra::testing::waitUntil([&] { return refreshed; }));
  EXPECT_EQ(control.state().extension, ShellExtensionState::notInstalled);
  EXPECT_TRUE(describeWindowTracking(control.state()).healthy);
}

}  // namespace
}  // namespace kelvra
