#include "input/input_event_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/preferences.h"

namespace kelvra {
namespace {

class RecorderTest : public ::testing::Test {
 protected:
  RecorderTest() : recorder(clock, [this] { return context; }, &secure) {
    settings.keystrokeLevel = KeystrokeTrackingLevel::fullContent;
    settings.cursorLevel = CursorTrackingLevel::fullTrail;
    recorder.applySettings(settings);
    recorder.setRunning(true);
    context = {std::string("org.gnome.TextEditor"), true};
  }

  CapturedPointerEvent move(double x, double y) { return {MouseEventKind::kMove, 0, x, y}; }
  CapturedPointerEvent click(double x, double y) { return {MouseEventKind::kPress, 1, x, y}; }

  ManualClock clock{1'700'000'000.0};
  InputCaptureContext context;
  InputTrackingSettings settings;
  platform::FakeSecureInputSource secure{false, platform::SecureInputDetection::available, false, clock};
  InputEventRecorder recorder;
};

TEST_F(RecorderTest, StampsEachEventWithTheContextAtCapture) {
  recorder.recordKeyPress({0, 0, "a"});
  context.bundleID = "firefox-esr";
  recorder.recordKeyPress({11, 0, "b"});
  recorder.recordPointerEvent(click(5, 5));
  auto batch = recorder.takeBatch();
  ASSERT_EQ(batch.keystrokes.size(), 2u);
  EXPECT_EQ(batch.keystrokes[0].bundleID, "org.gnome.TextEditor");
  EXPECT_EQ(batch.keystrokes[1].bundleID, "firefox-esr");
  EXPECT_EQ(batch.mouseEvents.at(0).bundleID, "firefox-esr");
}

TEST_F(RecorderTest, DropsEventsOfExcludedAppsAndOfAnInactiveScreen) {
  context.bundleID = "org.keepassxc.KeePassXC";
  recorder.recordKeyPress({0, 0, "a"});
  recorder.recordPointerEvent(click(1, 1));
  context = {std::string("org.gnome.TextEditor"), false};
  recorder.recordKeyPress({0, 0, "a"});
  recorder.recordPointerEvent(move(100, 100));
  EXPECT_TRUE(recorder.takeBatch().empty());
}

TEST_F(RecorderTest, SecureInputOrAKeyboardGrabKeepsNoCharactersButTheBoundary) {
  secure.setSecure(true);
  recorder.recordKeyPress({47, 0, "."});
  secure.setSecure(false);
  recorder.recordKeyPress({0, 0, "a", /*keyboardGrabbed=*/true});
  recorder.recordKeyPress({0, 0, "a"});
  clock.advanceSeconds(InputEventRecorder::kFocusQuietSeconds + 0.01);
  auto keys = recorder.takeBatch().keystrokes;
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_TRUE(keys[0].secureInput);
  EXPECT_FALSE(keys[0].character);
  EXPECT_TRUE(keys[0].isWordBoundary);
  EXPECT_TRUE(keys[1].secureInput);
  EXPECT_FALSE(keys[1].character);
  EXPECT_EQ(keys[2].character, "a");
  EXPECT_FALSE(keys[2].secureInput);
}

// "alice", Tab, "secretpw" typed into a login form whose application
// (process 100) reports the focus of its password field later than the keys
// typed into it arrive, or not at all, and Kelvra classifies that report
// later still. Batches are taken every 100 ms, as flushes would be. No
// character typed after the Tab may be stored unless the field it went to is
// known to be no password field: from a report that came after the Tab, or
// from the application's answer (the field it reported last shows a
// character typed since).
TEST(RecorderFocusTest, TypedTextWaitsForTheFieldItWentTo) {
  static constexpr std::int32_t kForm = 100;
  struct Case {
    const char* name;
    std::optional<double> reportAfter;  // seconds after the Tab; none: no report
    double classifiedAfter;             // seconds after the report
    bool passwordField;
    std::int32_t reportingProcess;
    int keyMs = 5;                  // between two keys
    bool fieldShowsTyping = false;  // the field reported last shows each key typed after the Tab
    double wallStep = 0;            // the wall clock is set this far right after the Tab
    const char* stored = "alice";
    int pauseMs = 0;  // between the Tab and the next key
  };
  const Case cases[] = {
      {"reported at once", 0.001, 0.002, true, kForm},
      {"reported after the typing", 0.2, 0.002, true, kForm},
      {"classified long after", 0.01, 1.5, true, kForm},
      {"reported just before the wait ran out", 1.9, 0.5, true, kForm},
      {"reported 2.5 s late", 2.5, 0.01, true, kForm, 400},
      {"reported 4 s late", 4, 0.01, true, kForm, 400},
      {"reported 8 s late", 8, 0.01, true, kForm, 150},
      {"reported after the next flush", 6, 0.01, true, kForm, 600},
      {"never reported (a stalled form, a stalled bus)", std::nullopt, 0, true, kForm, 400},
      {"another plain field", 0.01, 0.01, false, kForm, 5, false, 0, "alicesecretpw"},
      {"a field of another process", 0.01, 0.01, false, 200},
      {"the focus stayed (a Tab in an editor) and the editor shows what is typed", std::nullopt, 0, false, kForm,
       150, true, 0, "alicesecretpw"},
      {"the clock set an hour ahead after the Tab, reported 1 s late", 1, 0.01, true, kForm, 400, false, 3600},
      {"the clock set an hour back after the Tab, reported 1 s late", 1, 0.01, true, kForm, 400, false, -3600},
      {"the clock set an hour ahead in an editor that shows what is typed", std::nullopt, 0, false, kForm, 150, true,
       3600, "alicesecretpw"},
      {"typing 3 s after the Tab, reported 4 s late", 4, 0.01, true, kForm, 400, false, 0, "alice", 3000},
      {"typing 3 s after the Tab in an editor that shows it", std::nullopt, 0, false, kForm, 150, true, 0,
       "alicesecretpw", 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock(1'700'000'000.0);
    platform::FakeSecureInputSource secure(false, platform::SecureInputDetection::available, true, clock);
    secure.setSecure(false, kForm);  // the name field
    InputEventRecorder recorder(clock, [] { return InputCaptureContext{std::string("zenity"), true}; }, &secure);
    InputTrackingSettings settings;
    settings.keystrokeLevel = KeystrokeTrackingLevel::fullContent;
    recorder.applySettings(settings);
    recorder.setRunning(true);

    // What happens when, in milliseconds from the first key.
    std::vector<std::pair<int, std::function<void()>>> timeline;
    int at = 0;
    auto type = [&](const std::string& text, int keyMs, bool shown) {
      for (char ch : text) {
        const std::string typed(1, ch);
        timeline.emplace_back(at, [&recorder, typed] { recorder.recordKeyPress({0, 0, typed, false, kForm}); });
        if (shown) timeline.emplace_back(at + 2, [&secure, typed] { secure.answer(typed, false, kForm); });
        at += keyMs;
      }
    };
    type("alice", 5, false);
    const int tab = at;
    timeline.emplace_back(tab, [&] {
      recorder.recordKeyPress({48, 0, std::nullopt, false, kForm});
      if (c.wallStep != 0) clock.stepWallClock(c.wallStep);
    });
    at += c.keyMs + c.pauseMs;
    type("secretpw", c.keyMs, c.fieldShowsTyping);
    std::uint64_t report = 0;
    if (c.reportAfter) {
      const int reportAt = tab + static_cast<int>(*c.reportAfter * 1000);
      timeline.emplace_back(reportAt, [&] { report = secure.reportFocus(); });
      timeline.emplace_back(reportAt + static_cast<int>(c.classifiedAfter * 1000),
                            [&] { secure.classify(report, c.passwordField, c.reportingProcess); });
    }
    std::string stored;
    bool secureRows = false;
    auto take = [&](InputEventRecorder::Held held) {
      for (const auto& key : recorder.takeBatch(held).keystrokes) {
        if (key.character) stored += *key.character;
        secureRows = secureRows || (key.secureInput && key.keyCode != 48);  // the Tab types nothing to lose
      }
    };
    for (int flush = 100; flush <= 15000; flush += 100) {
      timeline.emplace_back(flush, [&] { take(InputEventRecorder::Held::wait); });
    }
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int now = 0;
    for (auto& [ms, action] : timeline) {
      clock.advanceSeconds((ms - now) / 1000.0);
      now = ms;
      action();
    }
    EXPECT_EQ(recorder.heldKeystrokes(), 0u);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(secureRows, std::string(c.stored) == "alice");
  }
}

// Once a wait ran out, every key is secure until a report or an answer says
// where the focus is; an answer counts only for the latest question.
TEST(RecorderFocusTest, WhatFollowsAnUnansweredWaitStaysSecureUntilAReportOrAnAnswer) {
  static constexpr std::int32_t kEditor = 100;
  ManualClock clock(1'700'000'000.0);
  platform::FakeSecureInputSource secure(false, platform::SecureInputDetection::available, true, clock);
  secure.setSecure(false, kEditor);
  InputEventRecorder recorder(clock, [] { return InputCaptureContext{std::string("editor"), true}; }, &secure);
  InputTrackingSettings settings;
  settings.keystrokeLevel = KeystrokeTrackingLevel::fullContent;
  recorder.applySettings(settings);
  std::string stored;
  auto type = [&](const char* text) {
    for (const char* ch = text; *ch; ++ch) {
      recorder.recordKeyPress({0, 0, std::string(1, *ch), false, kEditor});
      clock.advanceSeconds(0.1);
    }
    for (const auto& key : recorder.takeBatch().keystrokes) stored += key.character.value_or("");
  };
  recorder.recordKeyPress({36, 0, std::nullopt, false, kEditor});  // Return: the editor stalls
  type("ab");
  clock.advanceSeconds(InputEventRecorder::kFocusSettleSeconds);
  type("cd");
  EXPECT_EQ(stored, "");
  EXPECT_EQ(secure.timesAskedAgain(), 2) << "each key asks again while nothing answered";
  // The editor runs again and shows "c": the keys after it are kept.
  EXPECT_FALSE(secure.answer("x", false, kEditor)) << "never typed";
  EXPECT_TRUE(secure.answer("c", false, kEditor));
  type("efg");
  clock.advanceSeconds(InputEventRecorder::kFocusQuietSeconds);
  type("h");
  EXPECT_EQ(stored, "efgh");

  // A click, then "x" shown only after a later key that may move the focus:
  // the answer is to an older question and counts for nothing.
  stored.clear();
  recorder.recordPointerEvent({MouseEventKind::kPress, 1, 5, 5});
  type("x");
  recorder.recordKeyPress({48, 0, std::nullopt, false, kEditor});  // Tab
  EXPECT_FALSE(secure.answer("x", false, kEditor));
  clock.advanceSeconds(InputEventRecorder::kFocusSettleSeconds);
  type("y");
  EXPECT_EQ(stored, "");
  EXPECT_EQ(recorder.heldKeystrokes(), 0u);
}

// Erasing stays in the field and holds nothing; a switch to another window
// holds what follows until the window's field is known (here: its report
// never comes, and the window's application never shows what was typed, so
// it is kept as secure).
TEST(RecorderFocusTest, ErasingHoldsNothingAndANewWindowHoldsWhatFollows) {
  ManualClock clock(1'700'000'000.0);
  platform::FakeSecureInputSource secure(false, platform::SecureInputDetection::available, false, clock);
  InputEventRecorder recorder(clock, [] { return InputCaptureContext{std::string("editor"), true}; }, &secure);
  InputTrackingSettings settings;
  settings.keystrokeLevel = KeystrokeTrackingLevel::fullContent;
  recorder.applySettings(settings);
  clock.advanceSeconds(1);  // the field reported well before
  recorder.recordKeyPress({0, 0, "a"});
  recorder.recordKeyPress({51, 0, std::nullopt});   // Backspace
  recorder.recordKeyPress({117, 0, std::nullopt});  // Delete
  recorder.recordKeyPress({11, 0, "b"});
  EXPECT_EQ(recorder.heldKeystrokes(), 0u);
  recorder.recordFocusWindowChange();
  recorder.recordKeyPress({8, 0, "c"});
  EXPECT_EQ(recorder.heldKeystrokes(), 1u);
  clock.advanceSeconds(InputEventRecorder::kFocusSettleSeconds + 0.01);
  std::string stored;
  auto keys = recorder.takeBatch().keystrokes;
  for (const auto& key : keys) stored += key.character.value_or("");
  EXPECT_EQ(stored, "ab");
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_TRUE(keys.back().secureInput);
}

// The window system tells of a switch of window after making it, so the new
// window's field may have reported a moment before: that report counts as
// the switch's, and typing that starts after it is not held.
TEST(RecorderFocusTest, AWindowSwitchNoticedAfterItsFieldReportedHoldsNothingLater) {
  static constexpr std::int32_t kForm = 100;
  ManualClock clock(1'700'000'000.0);
  platform::FakeSecureInputSource secure(false, platform::SecureInputDetection::available, true, clock);
  InputEventRecorder recorder(clock, [] { return InputCaptureContext{std::string("zenity"), true}; }, &secure);
  InputTrackingSettings settings;
  settings.keystrokeLevel = KeystrokeTrackingLevel::fullContent;
  recorder.applySettings(settings);
  recorder.takeBatch();  // capture begins
  secure.classify(secure.reportFocus(), false, kForm);
  clock.advanceSeconds(0.01);
  recorder.recordFocusWindowChange();
  clock.advanceSeconds(0.5);
  for (const char* ch : {"a", "l", "i", "c", "e"}) {
    recorder.recordKeyPress({0, 0, std::string(ch), false, kForm});
    clock.advanceSeconds(0.005);
  }
  EXPECT_EQ(recorder.heldKeystrokes(), 0u);
  recorder.recordKeyPress({48, 0, std::nullopt, false, kForm});
  secure.classify(secure.reportFocus(), true, kForm);
  recorder.recordKeyPress({1, 0, "s", false, kForm});
  clock.advanceSeconds(InputEventRecorder::kFocusQuietSeconds + 0.01);
  std::string stored;
  for (const auto& key : recorder.takeBatch().keystrokes) stored += key.character.value_or("");
  EXPECT_EQ(stored, "alice");
  EXPECT_EQ(recorder.heldKeystrokes(), 0u);
}

// What is still held when capture stops is stored as secure; so is a key
// whose focus report arrived while it waited but was never classified.
TEST(RecorderFocusTest, WhatStillWaitsWhenCaptureStopsIsSecure) {
  ManualClock clock(1'700'000'000.0);
  platform::FakeSecureInputSource secure(false, platform::SecureInputDetection::available, false, clock);
  InputEventRecorder recorder(clock, [] { return InputCaptureContext{std::string("zenity"), true}; }, &secure);
  InputTrackingSettings settings;
  settings.keystrokeLevel = KeystrokeTrackingLevel::fullContent;
  recorder.applySettings(settings);
  recorder.recordKeyPress({0, 0, "a"});
  recorder.recordPointerEvent({MouseEventKind::kPress, 1, 5, 5});  // a click, then typing
  recorder.recordKeyPress({1, 0, "s"});
  secure.reportFocus();
  recorder.recordKeyPress({2, 0, "d"});
  clock.advanceSeconds(1);
  EXPECT_EQ(recorder.takeBatch().keystrokes.size(), 1u) << "the report is still being classified";
  EXPECT_EQ(recorder.heldKeystrokes(), 2u);
  const auto keys = recorder.takeBatch(InputEventRecorder::Held::failClosed).keystrokes;
  ASSERT_EQ(keys.size(), 2u);
  for (const auto& key : keys) {
    EXPECT_TRUE(key.secureInput);
    EXPECT_FALSE(key.character);
  }
  EXPECT_EQ(recorder.heldKeystrokes(), 0u);
}

TEST_F(RecorderTest, KeyboardLevelsDecideWhatIsKept) {
  struct Case {
    KeystrokeTrackingLevel level;
    std::int64_t pressedCode;
    const char* typed;
    std::int64_t keyCode;
    const char* character;  // null: none stored
    bool boundary;
  };
  const Case cases[] = {
      {KeystrokeTrackingLevel::activity, 49, " ", kNoKeyCode, nullptr, false},
      {KeystrokeTrackingLevel::perKey, 49, " ", 49, nullptr, true},
      {KeystrokeTrackingLevel::perKey, 47, ".", 47, nullptr, false},
      {KeystrokeTrackingLevel::fullContent, 47, ".", 47, ".", true},
      {KeystrokeTrackingLevel::fullContent, 0, "a", 0, "a", false},
      {KeystrokeTrackingLevel::fullContent, 36, "\r", 36, nullptr, true},
      {KeystrokeTrackingLevel::fullContent, 51, "\b", 51, nullptr, false},
  };
  for (const auto& c : cases) {
    settings.keystrokeLevel = c.level;
    recorder.applySettings(settings);
    recorder.recordKeyPress({c.pressedCode, ModifierFlags::kShift, std::string(c.typed)});
    // Return and Backspace may move the focus: what follows them waits.
    clock.advanceSeconds(InputEventRecorder::kFocusSettleSeconds + 0.01);
    auto keys = recorder.takeBatch().keystrokes;
    ASSERT_EQ(keys.size(), 1u);
    const auto expected = c.character ? std::optional<std::string>(c.character) : std::nullopt;
    EXPECT_EQ(keys[0].keyCode, c.keyCode) << rawValue(c.level);
    EXPECT_EQ(keys[0].character, expected) << rawValue(c.level);
    EXPECT_EQ(keys[0].isWordBoundary, c.boundary) << rawValue(c.level) << " " << c.pressedCode;
    EXPECT_EQ(keys[0].modifiers, c.level == KeystrokeTrackingLevel::activity ? 0 : ModifierFlags::kShift);
  }
  settings.keystrokeLevel = KeystrokeTrackingLevel::off;
  recorder.applySettings(settings);
  recorder.recordKeyPress({0, 0, "a"});
  EXPECT_TRUE(recorder.takeBatch().empty());
}

TEST_F(RecorderTest, CursorLevelsDecideWhichPointerEventsAreKept) {
  const CapturedPointerEvent scroll{MouseEventKind::kScroll, 0, 10, 10, 0, std::nullopt, -1.0};
  struct Case {
    CursorTrackingLevel level;
    std::size_t expected;  // of move, drag, press, release, scroll
  };
  for (auto [level, expected] : {Case{CursorTrackingLevel::off, 0}, Case{CursorTrackingLevel::heatmap, 2},
                                 Case{CursorTrackingLevel::heatmapAndClicks, 4}, Case{CursorTrackingLevel::fullTrail, 5}}) {
    settings.cursorLevel = level;
    recorder.applySettings(settings);
    clock.advanceSeconds(1);
    recorder.recordPointerEvent(move(clock.secondsSince1970() * 10, 0));
    recorder.recordPointerEvent({MouseEventKind::kDrag, 0, 1, 1});
    recorder.recordPointerEvent(click(1, 1));
    recorder.recordPointerEvent({MouseEventKind::kRelease, 1, 1, 1});
    recorder.recordPointerEvent(scroll);
    auto events = recorder.takeBatch().mouseEvents;
    EXPECT_EQ(events.size(), expected) << rawValue(level);
    if (level == CursorTrackingLevel::fullTrail) {
      EXPECT_EQ(events.back().scrollDX, 0.0);
      EXPECT_EQ(events.back().scrollDY, -1.0);
      EXPECT_FALSE(events.front().scrollDX);
    }
  }
}

TEST_F(RecorderTest, SamplesMovesByTimeAndDistance) {
  recorder.recordPointerEvent(move(0, 0));
  clock.advanceSeconds(0.03);
  recorder.recordPointerEvent(move(100, 0));  // too soon
  clock.advanceSeconds(0.07);
  recorder.recordPointerEvent(move(3, 0));  // too close to the last accepted
  clock.advanceSeconds(0.1);
  recorder.recordPointerEvent(move(5, 0));
  recorder.recordPointerEvent({MouseEventKind::kDrag, 0, 5, 0});  // drags are not sampled
  recorder.recordPointerEvent({MouseEventKind::kDrag, 0, 5, 0});
  auto events = recorder.takeBatch().mouseEvents;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].x, 5);
}

TEST_F(RecorderTest, BufferCaps) {
  for (std::size_t i = 0; i < InputEventRecorder::kMaxKeystrokes + 1; ++i) recorder.recordKeyPress({0, 0, "a"});
  EXPECT_EQ(recorder.bufferedKeystrokes(), InputEventRecorder::kMaxKeystrokes);

  // Fill with one move then clicks.
  recorder.recordPointerEvent(move(0, 0));
  while (recorder.bufferedMouseEvents() < InputEventRecorder::kMaxMouseEvents) recorder.recordPointerEvent(click(1, 1));
  clock.advanceSeconds(1);
  EXPECT_FALSE(recorder.recordPointerEvent(move(500, 500)).buffered);
  EXPECT_TRUE(recorder.recordPointerEvent(click(7, 7)).buffered);  // replaces the move
  EXPECT_FALSE(recorder.recordPointerEvent(click(8, 8)).buffered);  // no move left to replace
  auto events = recorder.takeBatch().mouseEvents;
  ASSERT_EQ(events.size(), InputEventRecorder::kMaxMouseEvents);
  EXPECT_EQ(events.front().kind, MouseEventKind::kPress);
  EXPECT_EQ(events.back().x, 7);
}

TEST_F(RecorderTest, OneFlushRequestPerBatchAndRestoredBatchesComeFirst) {
  EXPECT_TRUE(recorder.recordKeyPress({0, 0, "a"}).scheduleFlush);
  EXPECT_FALSE(recorder.recordKeyPress({11, 0, "b"}).scheduleFlush);
  auto batch = recorder.takeBatch();
  EXPECT_TRUE(recorder.recordKeyPress({8, 0, "c"}).scheduleFlush);
  EXPECT_FALSE(recorder.restoreBatch(batch));  // a flush is already pending
  auto again = recorder.takeBatch();
  ASSERT_EQ(again.keystrokes.size(), 3u);
  EXPECT_EQ(again.keystrokes[0].character, "a");
  EXPECT_EQ(again.keystrokes[2].character, "c");
  EXPECT_TRUE(recorder.restoreBatch(again));
}

TEST_F(RecorderTest, RestoreKeepsTheNewestWithinTheCaps) {
  InputEventBatch old;
  for (int i = 0; i < 4000; ++i) old.keystrokes.push_back({static_cast<double>(i)});
  for (int i = 0; i < 2000; ++i) recorder.recordKeyPress({0, 0, "a"});
  recorder.restoreBatch(old);
  auto keys = recorder.takeBatch().keystrokes;
  ASSERT_EQ(keys.size(), InputEventRecorder::kMaxKeystrokes);
  EXPECT_EQ(keys.front().ts, 1000);
}

TEST_F(RecorderTest, PauseAndHotKey) {
  recorder.setPausedUntil(clock.secondsSince1970() + 10);
  recorder.recordKeyPress({0, 0, "a"});
  recorder.recordPointerEvent(click(1, 1));
  EXPECT_TRUE(recorder.takeBatch().empty());
  clock.advanceSeconds(11);  // a pause that ran out needs no call
  recorder.recordKeyPress({0, 0, "a"});
  EXPECT_EQ(recorder.bufferedKeystrokes(), 1u);

  auto outcome = recorder.recordKeyPress(
      {35, ModifierFlags::kCommand | ModifierFlags::kOption | ModifierFlags::kShift, "P"});
  EXPECT_TRUE(outcome.pauseRequested);
  EXPECT_FALSE(recorder.recordKeyPress({35, ModifierFlags::kCommand, "p"}).pauseRequested);
}

TEST(InputTrackingSettingsTest, LevelsAndExclusionsFromPreferences) {
  InMemoryPreferencesStore prefs;
  EXPECT_EQ(keystrokeTrackingLevelFromDefaults(prefs), KeystrokeTrackingLevel::off);
  EXPECT_EQ(cursorTrackingLevelFromDefaults(prefs), CursorTrackingLevel::off);
  prefs.setBool(InputTrackingKeys::kCaptureContent, true);
  EXPECT_EQ(keystrokeTrackingLevelFromDefaults(prefs), KeystrokeTrackingLevel::fullContent);
  prefs.setBool(InputTrackingKeys::kCaptureContent, false);
  prefs.setBool(InputTrackingKeys::kEnabled, true);
  EXPECT_EQ(keystrokeTrackingLevelFromDefaults(prefs), KeystrokeTrackingLevel::perKey);
  EXPECT_EQ(cursorTrackingLevelFromDefaults(prefs), CursorTrackingLevel::heatmap);
  prefs.setString(InputTrackingKeys::kKeystrokeLevel, "bogus");
  EXPECT_EQ(keystrokeTrackingLevelFromDefaults(prefs), KeystrokeTrackingLevel::perKey);
  prefs.setString(InputTrackingKeys::kCursorLevel, "fullTrail");
  EXPECT_EQ(cursorTrackingLevelFromDefaults(prefs), CursorTrackingLevel::fullTrail);

  prefs.setJson(InputTrackingKeys::kExclusionList, nlohmann::json::array());
  EXPECT_EQ(InputTrackingSettings::fromPreferences(prefs).exclusionSet, defaultInputExclusionSet());
  prefs.setJson(InputTrackingKeys::kExclusionList, nlohmann::json::array({"a", 3}));
  EXPECT_EQ(InputTrackingSettings::fromPreferences(prefs).exclusionSet, defaultInputExclusionSet());
  prefs.setJson(InputTrackingKeys::kExclusionList, nlohmann::json::array({"a", "b"}));
  EXPECT_EQ(InputTrackingSettings::fromPreferences(prefs).exclusionSet, (std::set<std::string>{"a", "b"}));
  prefs.setDouble(InputTrackingKeys::kPausedUntil, 42.5);
  EXPECT_EQ(InputTrackingSettings::fromPreferences(prefs).pausedUntil, 42.5);
}

}  // namespace
}  // namespace kelvra
