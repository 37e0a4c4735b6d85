#include "input_tracking_settings_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "input_ui_test_support.h"

namespace kelvra {
namespace {

constexpr double kNow = 1772445600;

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() { world.environment.inputTracking = control; }

  std::unique_ptr<InputTrackingSettingsModel> makeModel() {
    auto model = std::make_unique<InputTrackingSettingsModel>();
    model->setClock(&clock);
    model->setContext(world.context.get());
    return model;
  }
  std::string stored(const char* key) {
    return world.preferences->stringValue(key).value_or("<absent>");
  }

  testing::ScreenWorld world;
  ManualClock clock{kNow};
  std::shared_ptr<FakeInputTrackingControl> control = std::make_shared<FakeInputTrackingControl>();
};

TEST_F(SettingsTest, SwitchingOnFillsTheLevelsAndStartsTheServices) {
  struct Case {
    std::optional<std::string> keystrokes;
    std::optional<std::string> cursor;
    bool legacyContent;
    const char* keystrokesAfter;
    const char* cursorAfter;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, false, "perKey", "heatmap"},
      {"off", "off", false, "perKey", "heatmap"},
      {"", "", false, "perKey", "heatmap"},
      {"activity", "off", false, "activity", "off"},
      {std::nullopt, "off", true, "fullContent", "off"},
      // Unknown text is shown as its fallback and left as it is.
      {"sometimes", "fullTrail", false, "sometimes", "fullTrail"},
  };
  for (const auto& c : cases) {
    world.preferences->remove(InputTrackingKeys::kEnabled);
    world.preferences->remove(InputTrackingKeys::kKeystrokeLevel);
    world.preferences->remove(InputTrackingKeys::kCursorLevel);
    world.preferences->remove(InputTrackingKeys::kCaptureContent);
    if (c.keystrokes)
      world.preferences->setString(InputTrackingKeys::kKeystrokeLevel, *c.keystrokes);
    if (c.cursor) world.preferences->setString(InputTrackingKeys::kCursorLevel, *c.cursor);
    if (c.legacyContent) world.preferences->setBool(InputTrackingKeys::kCaptureContent, true);
    control->calls.clear();
    auto model = makeModel();
    EXPECT_TRUE(control->calls.empty()) << "showing the section changes nothing";
    EXPECT_EQ(model->statusSummary(), QStringLiteral("Disabled — no events captured."));
    EXPECT_EQ(model->statusTone(), InputTrackingSettingsModel::Tertiary);

    model->setTrackingEnabled(true);
    EXPECT_EQ(world.preferences->boolValue(InputTrackingKeys::kEnabled), true);
    EXPECT_EQ(stored(InputTrackingKeys::kKeystrokeLevel), c.keystrokesAfter);
    EXPECT_EQ(stored(InputTrackingKeys::kCursorLevel), c.cursorAfter);
    ASSERT_FALSE(control->calls.empty());
    EXPECT_EQ(control->calls.back(), "start");
    EXPECT_EQ(model->statusTone(), InputTrackingSettingsModel::Positive);

    control->calls.clear();
    model->setTrackingEnabled(false);
    EXPECT_EQ(control->calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(stored(InputTrackingKeys::kKeystrokeLevel), c.keystrokesAfter)
        << "switching off keeps the levels";
  }
}

TEST_F(SettingsTest, LevelChangesReloadTheTrackerAndFullContentNeedsTheConfirmation) {
  world.preferences->setBool(InputTrackingKeys::kEnabled, true);
  world.preferences->setString(InputTrackingKeys::kKeystrokeLevel, "perKey");
  world.preferences->setString(InputTrackingKeys::kCursorLevel, "heatmap");
  control->start();  // as the shell does at launch
  control->calls.clear();
  auto model = makeModel();
  EXPECT_EQ(model->statusSummary(),
            QStringLiteral("Keystrokes: Per-key counts · Cursor: Heatmap only"));
  EXPECT_TRUE(control->calls.empty());

  model->pickCursorLevel(QStringLiteral("fullTrail"));
  EXPECT_EQ(stored(InputTrackingKeys::kCursorLevel), "fullTrail")
      << "no confirmation for the cursor";
  EXPECT_EQ(control->calls, std::vector<std::string>{"reload"});
  EXPECT_EQ(model->cursorDescription(),
            QStringLiteral(
                "Every move, drag, click, and scroll. Highest storage; keep retention short."));

  QSignalSpy pending(model.get(),
                     &InputTrackingSettingsModel::fullContentConfirmationPendingChanged);
  model->pickKeystrokeLevel(QStringLiteral("fullContent"));
  EXPECT_TRUE(model->fullContentConfirmationPending());
  EXPECT_EQ(stored(InputTrackingKeys::kKeystrokeLevel), "perKey")
      << "nothing stored before the answer";
  EXPECT_EQ(model->keystrokeLevel(), QStringLiteral("perKey"));
  model->cancelFullContent();
  EXPECT_FALSE(model->fullContentConfirmationPending());
  model->confirmFullContent();  // nothing pending any more
  EXPECT_EQ(stored(InputTrackingKeys::kKeystrokeLevel), "perKey");

  model->pickKeystrokeLevel(QStringLiteral("fullContent"));
  model->confirmFullContent();
  EXPECT_EQ(stored(InputTrackingKeys::kKeystrokeLevel), "fullContent");
  EXPECT_TRUE(model->keystrokeDescriptionWarns());
  EXPECT_EQ(pending.count(), 4);

  // Already Full content: stored again without a question.
  model->pickKeystrokeLevel(QStringLiteral("fullContent"));
  EXPECT_FALSE(model->fullContentConfirmationPending());
  model->pickKeystrokeLevel(QStringLiteral("activity"));
  EXPECT_EQ(stored(InputTrackingKeys::kKeystrokeLevel), "activity");
  EXPECT_EQ(model->statusSummary(),
            QStringLiteral("Keystrokes: Activity only · Cursor: Full event trail"));
  EXPECT_EQ(std::count(control->calls.begin(), control->calls.end(), "reload"), 3);
}

TEST_F(SettingsTest, PauseCountsDownInWholeMinutes) {
  auto model = makeModel();
  EXPECT_FALSE(model->isPaused());
  EXPECT_EQ(model->pauseStatus(),
            QStringLiteral("Press it anywhere in your session to pause capture"));
  model->pauseNow();
  EXPECT_EQ(control->calls, std::vector<std::string>{"pause 1800"});

  struct Case {
    double secondsLeft;
    const char* status;
  };
  const Case cases[] = {
      {1799, "Paused — resumes in 29 min"},
      {59, "Paused — resumes in 0 min"},
      {0, "Press it anywhere in your session to pause capture"},
      {-120, "Press it anywhere in your session to pause capture"},
  };
  for (const auto& c : cases) {
    world.preferences->setDouble(InputTrackingKeys::kPausedUntil, kNow + c.secondsLeft);
    EXPECT_EQ(model->pauseStatus(), QString::fromUtf8(c.status)) << c.secondsLeft;
  }
  world.preferences->setDouble(InputTrackingKeys::kPausedUntil, kNow + 600);
  EXPECT_TRUE(model->isPaused());
  clock.advanceSeconds(601);
  model->refresh();
  EXPECT_FALSE(model->isPaused()) << "an expired pause reads as not paused";
  model->resumeNow();
  EXPECT_EQ(control->calls.back(), "resume");
}

TEST_F(SettingsTest, RetentionIsStoredAsWholeDays) {
  auto model = makeModel();
  EXPECT_EQ(model->retentionDays(), 14);
  const std::pair<double, int> cases[] = {{1, 1}, {7.9, 7}, {30, 30}, {0.4, 1}, {45, 30}};
  for (const auto& [moved, stored] : cases) {
    model->setRetentionDays(moved);
    EXPECT_EQ(world.preferences->intValue(InputTrackingKeys::kRawRetentionDays), stored) << moved;
    EXPECT_EQ(model->retentionDays(), stored);
  }
  world.preferences->setInt(InputTrackingKeys::kRawRetentionDays, 0);
  EXPECT_EQ(model->retentionDays(), 0) << "the stored number, unchanged";
}

TEST_F(SettingsTest, CaptureTextsForEachSession) {
  struct Case {
    platform::InputCaptureAvailability availability;
    bool granted;
    const char* detail;
    const char* summary;
  };
  const Case cases[] = {
      {platform::InputCaptureAvailability::available, true,
       "Granted — X11 needs no permission; events flow while the tracker runs.",
       "Keystrokes: Per-key counts · Cursor: Heatmap only"},
      {platform::InputCaptureAvailability::waylandSession, false,
       "Unavailable on Wayland — other apps' keyboard and mouse events cannot be observed.",
       "On, but nothing is recorded: input capture is not available on Wayland"},
      {platform::InputCaptureAvailability::noDisplay, false,
       "Unavailable — no X11 display was found.",
       "On, but nothing is recorded: no X11 display was found"},
  };
  for (const auto& c : cases) {
    testing::ScreenWorld session;
    auto sessionControl = std::make_shared<FakeInputTrackingControl>(c.availability);
    session.environment.inputTracking = sessionControl;
    InputTrackingSettingsModel model;
    model.setContext(session.context.get());
    model.setTrackingEnabled(true);
    EXPECT_EQ(model.captureGranted(), c.granted);
    EXPECT_EQ(model.captureDetail(), QString::fromUtf8(c.detail));
    EXPECT_EQ(model.statusSummary(), QString::fromUtf8(c.summary));
    EXPECT_EQ(model.statusTone(), c.granted ? InputTrackingSettingsModel::Positive
                                            : InputTrackingSettingsModel::Warning);
  }
}

TEST_F(SettingsTest, StoredInputIsAskedAfterwardsForTheOffState) {
  control->storedData = true;
  auto model = makeModel();
  EXPECT_TRUE(model->hasStoredData()) << "asked when the section is shown";

  model->setTrackingEnabled(true);
  const int checks = control->storedDataChecks;
  model->setTrackingEnabled(false);
  EXPECT_GT(control->storedDataChecks, checks) << "asked again after the stop wrote what was buffered";

  QSignalSpy changed(model.get(), &InputTrackingSettingsModel::storedDataChanged);
  model->deleteAllData();
  control->storedData = false;
  control->finishDeletion();
  EXPECT_FALSE(model->hasStoredData());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(SettingsTest, PasswordFieldTextsSayWhyTypedTextIsNotStoredAndWhatWouldMakeItWork) {
  using platform::SecureInputDetection;
  using Tone = InputTrackingSettingsModel::Tone;
  struct Case {
    SecureInputDetection detection;
    const char* level;
    Tone tone;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      {SecureInputDetection::available, "fullContent", Tone::Positive,
       {"Password fields are recognised", "apps that don't report which field has the focus"}},
      {SecureInputDetection::noAccessibilityBus, "fullContent", Tone::Warning,
       {"No typed text is stored: the accessibility bus (AT-SPI) is not running", "at-spi2-core",
        "restart kelvra"}},
      {SecureInputDetection::accessibilityOff, "fullContent", Tone::Warning,
       {"No typed text is stored: accessibility is switched off",
        "gsettings set org.gnome.desktop.interface toolkit-accessibility true", "restart the apps you type in"}},
      {SecureInputDetection::noFocusReported, "fullContent", Tone::Warning,
       {"No typed text is stored: no app has reported yet", "restart the apps you type in",
        "Apps without accessibility support never do"}},
      {SecureInputDetection::accessibilityOff, "perKey", Tone::Tertiary,
       {"Full content would store no typed text: accessibility is switched off", "toolkit-accessibility"}},
      // Asked only while input tracking runs, and answered without waiting.
      {SecureInputDetection::notChecked, "fullContent", Tone::Warning,
       {"No typed text is stored: Kelvra has not heard yet from the accessibility bus",
        "asked while input tracking is on"}},
  };
  for (const auto& c : cases) {
    control->secureDetection = c.detection;
    world.preferences->setBool(InputTrackingKeys::kEnabled, true);
    world.preferences->setString(InputTrackingKeys::kKeystrokeLevel, c.level);
    auto model = makeModel();
    const auto detail = model->typedTextDetail();
    EXPECT_EQ(model->typedTextTone(), c.tone) << detail.toStdString();
    for (const char* text : c.says) EXPECT_TRUE(detail.contains(QString::fromUtf8(text))) << detail.toStdString();
  }
}

TEST_F(SettingsTest, PasswordFieldsRowFollowsTheDesktopWhileShown) {
  control->secureDetection = platform::SecureInputDetection::accessibilityOff;
  world.preferences->setBool(InputTrackingKeys::kEnabled, true);
  world.preferences->setString(InputTrackingKeys::kKeystrokeLevel, "fullContent");
  auto model = makeModel();
  ASSERT_EQ(model->typedTextTone(), InputTrackingSettingsModel::Warning);
  QSignalSpy changed(model.get(), &InputTrackingSettingsModel::stateChanged);
  // An app reports its focus: no preference changed, yet the row turns.
  control->setSecureDetection(platform::SecureInputDetection::available);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(model->typedTextTone(), InputTrackingSettingsModel::Positive);
  model.reset();
  control->setSecureDetection(platform::SecureInputDetection::accessibilityOff);  // no listener left behind
}

TEST_F(SettingsTest, DeletionReportsItsFailure) {
  auto model = makeModel();
  model->deleteAllData();
  EXPECT_TRUE(model->isDeleting());
  model->deleteAllData();  // one at a time
  EXPECT_EQ(control->pendingDeletions.size(), 1u);
  control->finishDeletion("SQLite error for /data/input-tracking.db: disk I/O error");
  EXPECT_FALSE(model->isDeleting());
  EXPECT_EQ(model->deletionError(),
            QStringLiteral("Could not delete the input data: SQLite error for "
                           "/data/input-tracking.db: disk I/O error"));
  model->deleteAllData();
  EXPECT_EQ(model->deletionError(), QString()) << "a new attempt clears the old failure";
  control->finishDeletion();
  EXPECT_EQ(model->deletionError(), QString());
}

TEST_F(SettingsTest, TheDemoOnlyChangesPreferences) {
  world.environment.inputTracking = nullptr;
  auto model = makeModel();
  EXPECT_FALSE(model->canControl());
  model->setTrackingEnabled(true);
  EXPECT_EQ(world.preferences->boolValue(InputTrackingKeys::kEnabled), true);
  model->pauseNow();
  model->deleteAllData();
  EXPECT_FALSE(model->isDeleting());
  EXPECT_TRUE(control->calls.empty());
}

}  // namespace
}  // namespace kelvra
