#include "app/onboarding_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "base/navigation_destination.h"
#include "base/preferences.h"

namespace kelvra {
namespace {

TEST(OnboardingTest, VisiblePagesDropTelemetryAndRenumber) {
  const auto pages = visibleOnboardingPages();
  ASSERT_EQ(pages.size(), 12u);
  EXPECT_EQ(pages.front().tag, "01 / WELCOME");
  EXPECT_EQ(pages[7].tag, "08 / REPORTS");
  EXPECT_EQ(pages.back().tag, "12 / OPTIONAL");
  for (const auto& page : pages) EXPECT_NE(page.screenshot, "OnboardingPaddox");
  EXPECT_EQ(renumberedTag("  03 /  DETAILS  ", 3), "03 / DETAILS");
  EXPECT_EQ(renumberedTag(" NOSLASH ", 4), "04 / NOSLASH");
  EXPECT_EQ(renumberedTag("9 / ", 10), "10 / 9 / ");
}

// Every screenshot page shows a real screen of the application.
TEST(OnboardingTest, ScreenshotPagesPreviewAScreen) {
  for (const auto& page : onboardingPageTable()) {
    if (page.screenshot.empty()) continue;
    const std::string destination = previewDestination(page.screenshot);
    EXPECT_TRUE(navigationDestinationFromRawValue(destination)) << page.screenshot;
  }
  EXPECT_EQ(previewDestination("OnboardingWebHistory"), "webHistory");
  EXPECT_EQ(previewDestination(""), "");
  EXPECT_EQ(OnboardingModel(std::make_shared<InMemoryPreferencesStore>(), nullptr).closingTag(),
            QStringLiteral("13 / READY"));
}

TEST(OnboardingTest, StepsFinishOnlyFromTheClosingStep) {
  auto prefs = std::make_shared<InMemoryPreferencesStore>();
  OnboardingModel model(prefs, nullptr);
  QSignalSpy completed(&model, &OnboardingModel::completed);
  EXPECT_EQ(model.stepCount(), 13);
  EXPECT_FALSE(model.canGoBack());
  model.goBack();
  EXPECT_EQ(model.currentPage(), 0);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(model.continueTitle(), QStringLiteral("Continue"));
    model.advance();
  }
  EXPECT_TRUE(model.isClosingStep());
  EXPECT_TRUE(model.canGoBack());
  EXPECT_EQ(model.continueTitle(), QStringLiteral("Enter kelvra"));
  EXPECT_EQ(model.continueIcon(), QStringLiteral("arrow.right"));
  EXPECT_FALSE(prefs->boolValue("hasCompletedMacOnboarding"));
  model.advance();
  EXPECT_EQ(prefs->boolValue("hasCompletedMacOnboarding"), true);
  EXPECT_EQ(completed.count(), 1);
}

// The closing step says Kelvra records only where the front window is seen,
// and follows a GNOME extension switched on while the tour is open.
TEST(OnboardingTest, TheClosingNoteSaysWhatHoldsOnThisDesktop) {
  using Backend = platform::FrontWindowBackend;
  using Extension = platform::ShellExtensionState;
  struct Case {
    const char* name;
    WindowTrackingState state;
    const char* says;
    bool recording;
  };
  const Case cases[] = {
      {"X11", {Backend::x11, false, true}, "is already recording which app is in front", true},
      {"XWayland only", {Backend::x11, true, true}, "native Wayland apps are not recorded", true},
      {"GNOME without the extension", {Backend::gnomeShell, true, false, Extension::notInstalled},
       "cannot see which app is in front yet", false},
      {"GNOME, extension off", {Backend::gnomeShell, true, false, Extension::disabled},
       "Extensions app", false},
      {"unsupported Wayland desktop", {Backend::none, true, false},
       "cannot see which app is in front yet", false},
  };
  for (const auto& c : cases) {
    auto control = std::make_shared<FakeWindowTrackingControl>(c.state);
    OnboardingModel model(std::make_shared<InMemoryPreferencesStore>(), nullptr, control);
    const auto note = model.closingNote();
    EXPECT_TRUE(note.contains(QString::fromLatin1(c.says))) << c.name << ": " << note.toStdString();
    EXPECT_EQ(note.contains(QStringLiteral("already recording")), c.recording) << c.name;
  }

  auto control = std::make_shared<FakeWindowTrackingControl>(
      WindowTrackingState{Backend::gnomeShell, true, false, Extension::disabled});
  OnboardingModel model(std::make_shared<InMemoryPreferencesStore>(), nullptr, control);
  QSignalSpy changed(&model, &OnboardingModel::closingNoteChanged);
  control->setState({Backend::gnomeShell, true, true, Extension::enabled});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(model.closingNote().contains(QStringLiteral("already recording")));
  // Without live tracking (the demo) it claims nothing.
  EXPECT_FALSE(OnboardingModel(std::make_shared<InMemoryPreferencesStore>(), nullptr)
                   .closingNote()
                   .contains(QStringLiteral("recording")));
}

TEST(OnboardingTest, DemoWritesNothingAndHelperReportsItsOutcome) {
  auto prefs = std::make_shared<InMemoryPreferencesStore>();
  std::function<void(QString)> finish;
  OnboardingModel model(prefs, [&](std::function<void(QString)> done) { finish = std::move(done); });
  QSignalSpy demo(&model, &OnboardingModel::demoRequested);
  model.startDemo();
  EXPECT_EQ(demo.count(), 1);
  EXPECT_FALSE(prefs->contains("hasCompletedMacOnboarding"));

  EXPECT_TRUE(model.domainHelperStatus().startsWith(QStringLiteral("You can skip this")));
  model.installDomainHelper();
  EXPECT_TRUE(model.isInstallingDomainHelper());
  model.installDomainHelper();  // one run at a time
  finish(QStringLiteral("Authorization was cancelled."));
  EXPECT_FALSE(model.isInstallingDomainHelper());
  EXPECT_EQ(model.domainHelperStatus(), QStringLiteral("Authorization was cancelled."));
  model.installDomainHelper();
  finish(QString());
  EXPECT_EQ(model.domainHelperStatus(), QStringLiteral("Helper installed. Website block-list updates will be prompt-free."));
}

}  // namespace
}  // namespace kelvra
