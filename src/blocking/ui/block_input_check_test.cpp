#include "blocking/ui/block_input_check.h"

#include <gtest/gtest.h>

#include "blocking/enforcement/app_block_enforcer.h"

namespace kelvra {
namespace {

platform::AppEntry app(std::string id, std::string name) {
  platform::AppEntry entry;
  entry.id = std::move(id);
  entry.name = std::move(name);
  return entry;
}

class BlockInputCheckTest : public ::testing::Test {
 protected:
  BlockInputCheckTest()
      : registry({app("firefox-esr", "Firefox ESR"), app("org.gnome.Fractal", "Fractal"),
                  app("org.kde.kate", "Editor"), app("org.gnome.TextEditor", "Editor"),
                  app("org.gnome.Nautilus", "Files"), app("com.example.Music", "Music Player")}) {
    context.registry = &registry;
    context.protectedAppIdentifiers = AppBlockEnforcer::defaultProtectedAppIdentifiers();
  }

  platform::FakeAppRegistry registry;
  BlockInputContext context;
};

TEST_F(BlockInputCheckTest, WebsiteInput) {
  const std::string longHost = std::string(2100, 'a') + ".com";
  const std::string longText = std::string(90, 'x') + " y";
  struct Case {
    std::string input;
    std::string value;  // valid: the canonical value
    std::string error;  // refused: the field's error
  };
  const std::vector<Case> cases = {
      {"  https://WWW.Example.com:8443/Videos/  ", "example.com/videos", ""},
      {"bücher.example", "xn--bcher-kva.example", ""},
      {"example.com.", "example.com", ""},
      {"192.168.1.1", "",
       "192.168.1.1 is an IP address. The hosts file can only block names such as example.com."},
      {"http://10.0.0.1:80/admin", "",
       "http://10.0.0.1:80/admin is an IP address. The hosts file can only block names such as "
       "example.com."},
      {"[::1]", "",
       "[::1] is an IP address. The hosts file can only block names such as example.com."},
      {"127.1", "",
       "127.1 is an IP address. The hosts file can only block names such as example.com."},
      {"example.com/watch?v=1", "",
       "Blocks match a host and a path only: remove the part from \"?\" or \"#\"."},
      {"example.com#top", "",
       "Blocks match a host and a path only: remove the part from \"?\" or \"#\"."},
      {longHost, "", "A website block can be at most 2,048 characters long."},
      {"exa mple.com", "",
       "exa mple.com is not a valid domain or website URL. Enter a host name such as example.com, "
       "optionally with a "
       "path such as example.com/videos."},
      {longText, "",
       std::string(80, 'x') + "\u2026 is not a valid domain or website URL. Enter a host name such "
                              "as example.com, optionally with a "
                              "path such as example.com/videos."},
      {"localhost", "",
       "localhost is not a valid domain or website URL. Enter a host name such as example.com, "
       "optionally with a "
       "path such as example.com/videos."},
      // The helper refuses a label that begins or ends with a hyphen: the
      // form does first.
      {"--help.example.com", "",
       "--help.example.com is not a valid domain or website URL. Enter a host name such as "
       "example.com, optionally with a path such as example.com/videos."},
      {"news-.example.com/a", "",
       "news-.example.com/a is not a valid domain or website URL. Enter a host name such as "
       "example.com, optionally with a path such as example.com/videos."},
  };
  for (const auto& c : cases) {
    const auto check = checkBlockInput(BlockTargetType::domain, c.input, "", context);
    EXPECT_FALSE(check.isEmpty);
    EXPECT_EQ(check.error, c.error) << c.input.substr(0, 40);
    EXPECT_EQ(check.value, c.value) << c.input.substr(0, 40);
    EXPECT_EQ(check.isValid(), c.error.empty());
    EXPECT_EQ(check.note, c.error.empty() ? "Blocks " + c.value : "") << c.input.substr(0, 40);
  }
  EXPECT_TRUE(checkBlockInput(BlockTargetType::domain, " \n ", "", context).isEmpty);
}

TEST_F(BlockInputCheckTest, AppInput) {
  struct Case {
    std::string input;
    std::string name;     // typed display name
    std::string value;    // valid: what is stored
    std::string shown;    // valid: the display name stored
    std::string message;  // the error, or the note of a valid input
  };
  const std::string protectedText =
      " is never blocked: kelvra leaves itself, file managers, settings, terminals, the desktop "
      "shell, system "
      "monitors and screen lockers alone.";
  const std::vector<Case> cases = {
      {"firefox-esr", "", "firefox-esr", "Firefox ESR", "Blocks firefox-esr"},
      {"Firefox-ESR.desktop", "", "firefox-esr", "Firefox ESR", "Blocks firefox-esr"},
      {"ORG.GNOME.FRACTAL", "Chat", "org.gnome.fractal", "Chat", "Blocks org.gnome.fractal"},
      {"music player", "", "com.example.music", "Music Player", "Blocks com.example.music"},
      {"Spotify", "", "Spotify", "Spotify",
       "No installed or open app has this name: it is blocked when a window of no installed app "
       "has the class or instance Spotify, in any letter case."},
      {"Editor", "", "", "",
       "Several installed apps are called \"Editor\": pick one from the suggestions."},
      {"Some Game", "", "", "",
       "No installed app is called \"Some Game\". Pick one from the suggestions or enter its app "
       "ID."},
      {"Files", "", "", "", "Files" + protectedText},
      {"kelvra", "", "", "", "kelvra" + protectedText},
      {"GNOME-TERMINAL", "", "", "", "GNOME-TERMINAL" + protectedText},
      {"/usr/bin/firefox", "", "", "", "Enter the app's ID or name, not a file path."},
      {"fire\tfox", "", "", "",
       "An app ID or name cannot contain line breaks or control characters."},
      {std::string(256, 'a'), "", "", "", "An app ID or name can be at most 255 characters long."},
  };
  for (const auto& c : cases) {
    const auto check = checkBlockInput(BlockTargetType::app, c.input, c.name, context);
    if (c.value.empty()) {
      EXPECT_EQ(check.error, c.message) << c.input.substr(0, 40);
      EXPECT_FALSE(check.isValid()) << c.input.substr(0, 40);
    } else {
      EXPECT_TRUE(check.isValid()) << c.input << ": " << check.error;
      EXPECT_EQ(check.value, c.value) << c.input;
      EXPECT_EQ(check.displayName.value_or(""), c.shown) << c.input;
      EXPECT_EQ(check.note, c.message) << c.input;
    }
  }

  context.allowProtectedApps = true;
  EXPECT_TRUE(checkBlockInput(BlockTargetType::app, "Files", "", context).isValid());
}

// A typed name becomes what the tracker records for the app: an installed
// app's ID (also by the window class its entry declares), or the class of an
// open window that no installed app claims, found by either class name in
// any letter case.
TEST_F(BlockInputCheckTest, AppNamesResolveToWhatTheTrackerRecords) {
  auto chrome = app("google-chrome", "Google Chrome");
  chrome.startupWmClass = "Google-chrome";
  registry.add(chrome);
  context.runningApps = {{"firefox-esr", {}},
                         {"XCalc", {"xcalc", "XCalc"}},
                         {"St", {"st-256color", "St"}},
                         {"XTerm", {"xterm", "XTerm"}}};
  struct Case {
    const char* input;
    std::string value;
    std::string message;  // the note, or the error
  };
  const std::vector<Case> cases = {
      {"xcalc", "XCalc", "Blocks XCalc, the app of an open window that no installed app claims."},
      {"XCALC", "XCalc", "Blocks XCalc, the app of an open window that no installed app claims."},
      {"st-256color", "St", "Blocks St, the app of an open window that no installed app claims."},
      {"google-CHROME", "google-chrome", "Blocks google-chrome"},
      {"xterm", "",
       "xterm is never blocked: kelvra leaves itself, file managers, settings, terminals, the "
       "desktop shell, system monitors and screen lockers alone."},
  };
  for (const auto& c : cases) {
    const auto check = checkBlockInput(BlockTargetType::app, c.input, "", context);
    EXPECT_EQ(check.value, c.value) << c.input;
    EXPECT_EQ(c.value.empty() ? check.error : check.note, c.message) << c.input;
  }
  EXPECT_EQ(checkBlockInput(BlockTargetType::app, "xcalc", "", context).displayName, "XCalc");

  // Offered while typing: open apps without an entry, by either name.
  const auto offered = [&](const char* text) {
    std::vector<std::string> ids;
    for (const auto& running : runningAppSuggestions(context.runningApps, text, 8))
      ids.push_back(running.identifier);
    return ids;
  };
  EXPECT_EQ(offered("calc"), std::vector<std::string>{"XCalc"});
  EXPECT_EQ(offered("256"), std::vector<std::string>{"St"});
  EXPECT_EQ(offered("fire"), std::vector<std::string>{});  // installed: offered as such
}

// A stored app block that could never act says why in its row.
TEST_F(BlockInputCheckTest, AppTargetsThatCanNeverAct) {
  auto chrome = app("google-chrome", "Google Chrome");
  chrome.startupWmClass = "Google-chrome";
  registry.add(chrome);
  const std::string missesChrome =
      "Matches no app: the windows of Google Chrome are tracked as google-chrome. Remove this "
      "block and add Google Chrome from the suggestions.";
  struct Case {
    const char* value;
    std::optional<IdleAppTarget> idle;
  };
  const std::vector<Case> cases = {
      {"firefox-esr", std::nullopt},
      {"org.gnome.fractal", std::nullopt},  // stored lower-cased, as the enforcer compares
      {"xcalc", std::nullopt},              // a window class: any window may have it
      {"Google-chrome", IdleAppTarget{false, missesChrome}},
      {"Google-Chrome", IdleAppTarget{false, missesChrome}},
      {"Firefox-esr",
       IdleAppTarget{false,
                     "Matches no app: the windows of Firefox ESR are tracked as firefox-esr. "
                     "Remove this block and add Firefox ESR from the suggestions."}},
      {"org.gnome.nautilus",
       IdleAppTarget{true,
                     "Never blocked: kelvra leaves itself, file managers, settings, terminals, "
                     "the desktop shell, system monitors and screen lockers alone."}},
  };
  for (const auto& c : cases) EXPECT_EQ(idleAppTarget(c.value, context), c.idle) << c.value;
  context.allowProtectedApps = true;
  EXPECT_EQ(idleAppTarget("org.gnome.nautilus", context), std::nullopt);
}

TEST_F(BlockInputCheckTest, DisplayNamesAreOneShortLine) {
  EXPECT_EQ(
      checkBlockInput(BlockTargetType::domain, "example.com", "Line\nbreak", context).nameError,
      "A name cannot contain line breaks or control characters.");
  EXPECT_EQ(checkBlockInput(BlockTargetType::domain, "example.com", std::string(201, 'n'), context)
                .nameError,
            "A name can be at most 200 characters long.");
  const auto fine = checkBlockInput(BlockTargetType::domain, "example.com", "  News  ", context);
  EXPECT_TRUE(fine.isValid());
  EXPECT_EQ(fine.displayName, "News");
}

TEST_F(BlockInputCheckTest, SuggestionsPutBeginningsFirst) {
  const auto names = [](const std::vector<platform::AppEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.id);
    return out;
  };
  EXPECT_EQ(names(appSuggestions(registry.allEntries(), "fi", 8)),
            (std::vector<std::string>{"org.gnome.Nautilus", "firefox-esr"}));
  EXPECT_EQ(names(appSuggestions(registry.allEntries(), "EDIT", 1)),
            (std::vector<std::string>{"org.gnome.TextEditor"}));
  EXPECT_EQ(names(appSuggestions(registry.allEntries(), "gnome", 8)),
            (std::vector<std::string>{"org.gnome.TextEditor", "org.gnome.Nautilus",
                                      "org.gnome.Fractal"}));
  EXPECT_TRUE(appSuggestions(registry.allEntries(), "  ", 8).empty());
}

TEST(QuotedInputTest, CutsAtEightyCharacters) {
  EXPECT_EQ(quotedInput("short"), "short");
  EXPECT_EQ(quotedInput(std::string(80, 'a')), std::string(80, 'a'));
  EXPECT_EQ(quotedInput(std::string(40, 'a') + std::string(50, 'b')),
            std::string(40, 'a') + std::string(40, 'b') + "\u2026");
  std::string accents;
  for (int i = 0; i < 81; ++i) accents += "\u00e9";
  EXPECT_EQ(quotedInput(accents), accents.substr(0, 160) + "\u2026");
}

}  // namespace
}  // namespace kelvra
