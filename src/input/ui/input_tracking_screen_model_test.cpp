#include "input_tracking_screen_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "input_ui_test_support.h"

namespace kelvra {
namespace {

using Content = InputTrackingScreenModel::Content;

TEST(InputTrackingScreenModelTest, TabContentFollowsTheSwitchAndTheStoredLevels) {
  struct Case {
    const char* what;
    std::optional<bool> enabled;
    std::optional<std::string> keystrokes;
    std::optional<std::string> cursor;
    bool legacyContent;
    Content heatmap;
    Content words;
    Content intensity;
    const char* level;  // what the words card receives
  };
  const Case cases[] = {
      {"off", std::nullopt, "fullContent", "fullTrail", false, Content::TrackingOff,
       Content::TrackingOff, Content::TrackingOff, "fullContent"},
      {"on, nothing stored", true, std::nullopt, std::nullopt, false, Content::CursorHeatmap,
       Content::TopTyped, Content::Intensity, "perKey"},
      {"on, legacy content flag", true, std::nullopt, std::nullopt, true, Content::CursorHeatmap,
       Content::TopTyped, Content::Intensity, "fullContent"},
      {"cursor off", true, "perKey", "off", false, Content::CursorOff, Content::TopTyped,
       Content::Intensity, "perKey"},
      {"keystrokes off", true, "off", "heatmap", false, Content::CursorHeatmap, Content::TopTyped,
       Content::KeystrokeOff, "off"},
      {"unknown texts", true, "everything", "sometimes", false, Content::CursorHeatmap,
       Content::TopTyped, Content::Intensity, "perKey"},
      {"empty texts", true, "", "", false, Content::CursorHeatmap, Content::TopTyped,
       Content::Intensity, "perKey"},
  };
  for (const auto& c : cases) {
    testing::ScreenWorld world;
    if (c.enabled) world.preferences->setBool(InputTrackingKeys::kEnabled, *c.enabled);
    if (c.keystrokes)
      world.preferences->setString(InputTrackingKeys::kKeystrokeLevel, *c.keystrokes);
    if (c.cursor) world.preferences->setString(InputTrackingKeys::kCursorLevel, *c.cursor);
    if (c.legacyContent) world.preferences->setBool(InputTrackingKeys::kCaptureContent, true);
    InputTrackingScreenModel model;
    model.setContext(world.context.get());
    EXPECT_EQ(model.selectedTab(), QStringLiteral("heatmap")) << c.what;
    EXPECT_EQ(model.content(), c.heatmap) << c.what;
    model.setSelectedTab(QStringLiteral("words"));
    EXPECT_EQ(model.content(), c.words) << c.what;
    EXPECT_EQ(model.keystrokeLevel(), QString::fromLatin1(c.level)) << c.what;
    model.setSelectedTab(QStringLiteral("intensity"));
    EXPECT_EQ(model.content(), c.intensity) << c.what;
  }
}

TEST(InputTrackingScreenModelTest, FollowsPreferenceChangesAndTheRequestedPage) {
  testing::ScreenWorld world;
  world.context->setInitialPage(QStringLiteral("intensity"));
  InputTrackingScreenModel model;
  model.setContext(world.context.get());
  EXPECT_EQ(model.selectedTab(), QStringLiteral("intensity"));
  EXPECT_EQ(model.content(), Content::TrackingOff);
  QSignalSpy changed(&model, &InputTrackingScreenModel::stateChanged);

  world.preferences->setBool(InputTrackingKeys::kEnabled, true);
  EXPECT_EQ(model.content(), Content::Intensity);
  world.preferences->setString(InputTrackingKeys::kKeystrokeLevel, "off");
  EXPECT_EQ(model.content(), Content::KeystrokeOff);
  EXPECT_EQ(changed.count(), 2);
  world.preferences->setBool("somethingElse", true);
  EXPECT_EQ(changed.count(), 2);

  model.setSelectedTab(QStringLiteral("nowhere"));
  EXPECT_EQ(model.selectedTab(), QStringLiteral("intensity"));
  EXPECT_EQ(InputTrackingScreenModel::tabTitle(QStringLiteral("words")),
            QStringLiteral("Top Typed"));
}

TEST(InputTrackingScreenModelTest, SaysWhenTrackingIsOnButNothingIsRecorded) {
  struct Case {
    platform::InputCaptureAvailability availability;
    bool refuses;
    const char* warning;
  };
  const Case cases[] = {
      {platform::InputCaptureAvailability::available, false, ""},
      {platform::InputCaptureAvailability::available, true,
       "On, but nothing is recorded: the X server refused input capture"},
      {platform::InputCaptureAvailability::waylandSession, false,
       "On, but nothing is recorded: input capture is not available on Wayland"},
      {platform::InputCaptureAvailability::noDisplay, false,
       "On, but nothing is recorded: no X11 display was found"},
  };
  for (const auto& c : cases) {
    testing::ScreenWorld world;
    auto control = std::make_shared<FakeInputTrackingControl>(c.availability);
    control->refusesCapture = c.refuses;
    control->start();
    world.environment.inputTracking = control;
    world.preferences->setBool(InputTrackingKeys::kEnabled, true);
    InputTrackingScreenModel model;
    model.setContext(world.context.get());
    EXPECT_EQ(model.captureWarning(), QString::fromUtf8(c.warning));
    world.preferences->setBool(InputTrackingKeys::kEnabled, false);
    EXPECT_EQ(model.captureWarning(), QString()) << "nothing to say while switched off";
  }
  // The demo has no control and no warning.
  testing::ScreenWorld demo;
  demo.preferences->setBool(InputTrackingKeys::kEnabled, true);
  InputTrackingScreenModel model;
  model.setContext(demo.context.get());
  EXPECT_EQ(model.captureWarning(), QString());
}

}  // namespace
}  // namespace kelvra
