#include "web_history/browser_settings.h"

#include <gtest/gtest.h>

namespace kelvra::web_history {
namespace {

using B = BrowserSource;

TEST(BrowserSettingsTest, FilterEnabledKeepsSwitchedOnBrowsersAndPutsAllInFrontOfTwoOrMore) {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  const BrowserSettings settings(preferences);
  const std::vector<B> offered = {B::all, B::chrome, B::firefox, B::brave};

  // Absent switches count as on; `all` in the input is never copied through.
  EXPECT_EQ(settings.filterEnabled(offered),
            (std::vector<B>{B::all, B::chrome, B::firefox, B::brave}));
  EXPECT_EQ(settings.filterEnabled({B::firefox, B::chrome}),
            (std::vector<B>{B::all, B::firefox, B::chrome}));

  preferences->setBool("browser.firefox.enabled", false);
  preferences->setBool("browser.brave.enabled", false);
  EXPECT_EQ(settings.filterEnabled(offered), (std::vector<B>{B::chrome}));

  preferences->setBool("browser.chrome.enabled", false);
  EXPECT_TRUE(settings.filterEnabled(offered).empty());
  EXPECT_TRUE(settings.filterEnabled({}).empty());
  EXPECT_TRUE(settings.filterEnabled({B::all}).empty());

  // A value of another type is no switch: the browser stays on.
  preferences->setString("browser.chrome.enabled", "no");
  EXPECT_EQ(settings.filterEnabled(offered), (std::vector<B>{B::chrome}));
}

}  // namespace
}  // namespace kelvra::web_history
