#include "app/screenshot_options.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(ScreenshotOptionsTest, TargetsNameADestinationAndAPage) {
  struct Case {
    const char* text;
    bool valid;
    std::optional<NavigationDestination> destination;
    const char* page;
  };
  const Case cases[] = {
      {"overview", true, NavigationDestination::overview, ""},
      {"input:words", true, NavigationDestination::input, "words"},
      {"export:preview", true, NavigationDestination::exportData, "preview"},
      {"review", true, NavigationDestination::review, ""},
      {"onboarding", true, std::nullopt, ""},
      {"input:", false, std::nullopt, ""},
      {"onboarding:tour", false, std::nullopt, ""},
      {"onboarding:13", true, std::nullopt, "13"},
      {"onboarding:0", false, std::nullopt, ""},
      {"onboarding:+2", false, std::nullopt, ""},
      {"Overview", false, std::nullopt, ""},
      {"", false, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto target = parseScreenshotTarget(QString::fromUtf8(c.text));
    ASSERT_EQ(target.has_value(), c.valid) << c.text;
    if (!target) continue;
    EXPECT_EQ(target->destination, c.destination) << c.text;
    EXPECT_EQ(target->page, QString::fromUtf8(c.page)) << c.text;
  }
}

TEST(ScreenshotOptionsTest, PreferencesKeepTheTypeOfTheirJson) {
  InMemoryPreferencesStore preferences;
  EXPECT_EQ(applyPreferenceAssignment(preferences, "inputTrackingEnabled=true"), "");
  EXPECT_EQ(applyPreferenceAssignment(preferences, "retention=14"), "");
  EXPECT_EQ(applyPreferenceAssignment(preferences, "ratio=0.5"), "");
  EXPECT_EQ(applyPreferenceAssignment(preferences, "inputTrackingKeystrokeLevel=\"fullContent\""), "");
  EXPECT_EQ(applyPreferenceAssignment(preferences, "browsers=[\"firefox\",\"chrome\"]"), "");
  EXPECT_EQ(preferences.boolValue("inputTrackingEnabled"), true);
  EXPECT_EQ(preferences.intValue("retention"), 14);
  EXPECT_EQ(preferences.doubleValue("ratio"), 0.5);
  EXPECT_EQ(preferences.stringValue("inputTrackingKeystrokeLevel"), "fullContent");
  EXPECT_EQ(preferences.stringListValue("browsers"), (std::vector<std::string>{"firefox", "chrome"}));

  // Bad input is refused with a reason and stores nothing.
  EXPECT_NE(applyPreferenceAssignment(preferences, "noEquals"), "");
  EXPECT_NE(applyPreferenceAssignment(preferences, "=true"), "");
  EXPECT_NE(applyPreferenceAssignment(preferences, "level=fullContent"), "");
  EXPECT_FALSE(preferences.contains("level"));
}

}  // namespace
}  // namespace kelvra
