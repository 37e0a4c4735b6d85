#include "categories/app_categorizer.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/log.h"
#include "categories/category_mapping_store.h"
#include "platform/app_registry/app_registry.h"
#include "sql/database.h"
#include "store/history_store.h"

namespace kelvra::AppCategorizer {

namespace {

constexpr const char* kLogComponent = "AppCategorizer";
constexpr const char* kTrackedNamesSql = "SELECT DISTINCT app_name FROM usage ORDER BY app_name";

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Additional categories that say more than their main category, checked
// before the main categories (a TextEditor that is also Development is a
// developer tool, a Player under AudioVideo is music).
const std::vector<std::pair<std::string, std::string>>& specificCategories() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"ActionGame", "action-games"},      {"Shooter", "action-games"},          {"AdventureGame", "adventure-games"},
      {"ArcadeGame", "arcade-games"},      {"BoardGame", "board-games"},         {"CardGame", "card-games"},
      {"KidsGame", "kids-games"},          {"BlocksGame", "puzzle-games"},       {"LogicGame", "puzzle-games"},
      {"RolePlaying", "role-playing-games"}, {"Simulation", "simulation-games"}, {"SportsGame", "sports-games"},
      {"StrategyGame", "strategy-games"},  {"Game", "games"},
      {"Photography", "photography"},      {"Finance", "finance"},               {"MedicalSoftware", "medical"},
      {"Chat", "social-networking"},       {"InstantMessaging", "social-networking"},
      {"IRCClient", "social-networking"},  {"VideoConference", "social-networking"},
      {"News", "news"},                    {"Feed", "news"},                     {"Maps", "travel"},
      {"Sports", "sports"},                {"Music", "music"},
      {"Audio", "music"},                  {"Video", "video"},
  };
  return table;
}

const std::map<std::string, std::string>& mainCategories() {
  static const std::map<std::string, std::string> table = {
      {"AudioVideo", "entertainment"},
      {"Development", "developer-tools"}, {"Education", "education"}, {"Graphics", "graphics-design"},
      {"Office", "productivity"},      {"Science", "education"},     {"Settings", "utilities"},
      {"System", "utilities"},         {"Utility", "utilities"},     {"WebBrowser", "productivity"},
      {"Email", "productivity"},
  };
  return table;
}

}  // namespace

const std::map<std::string, std::string>& bundleCategoryTable() {
  static const std::map<std::string, std::string> table = [] {
    const std::pair<const char*, const char*> entries[] = {
        {"business", "Business"},
        {"developer-tools", "Developer Tools"},
        {"education", "Education"},
        {"entertainment", "Entertainment"},
        {"finance", "Finance"},
        {"games", "Games"},
        {"action-games", "Games"},
        {"adventure-games", "Games"},
        {"arcade-games", "Games"},
        {"board-games", "Games"},
        {"card-games", "Games"},
        {"casino-games", "Games"},
        {"dice-games", "Games"},
        {"educational-games", "Games"},
        {"family-games", "Games"},
        {"kids-games", "Games"},
        {"music-games", "Games"},
        {"puzzle-games", "Games"},
        {"racing-games", "Games"},
        {"role-playing-games", "Games"},
        {"simulation-games", "Games"},
        {"sports-games", "Games"},
        {"strategy-games", "Games"},
        {"trivia-games", "Games"},
        {"word-games", "Games"},
        {"graphics-design", "Graphics & Design"},
        {"healthcare-fitness", "Health & Fitness"},
        {"lifestyle", "Lifestyle"},
        {"medical", "Medical"},
        {"music", "Music"},
        {"news", "News"},
        {"photography", "Photography"},
        {"productivity", "Productivity"},
        {"reference", "Reference"},
        {"social-networking", "Social Networking"},
        {"sports", "Sports"},
        {"travel", "Travel"},
        {"utilities", "Utilities"},
        {"video", "Video"},
        {"weather", "Weather"},
    };
    std::map<std::string, std::string> map;
    for (const auto& [suffix, name] : entries) map.emplace(std::string("public.app-category.") + suffix, name);
    return map;
  }();
  return table;
}

std::optional<std::string> declaredCategoryType(const std::vector<std::string>& desktopCategories) {
  const std::set<std::string> present(desktopCategories.begin(), desktopCategories.end());
  for (const auto& [category, declared] : specificCategories()) {
    if (present.count(category)) return "public.app-category." + declared;
  }
  for (const auto& category : desktopCategories) {
    if (const auto it = mainCategories().find(category); it != mainCategories().end()) {
      return "public.app-category." + it->second;
    }
  }
  return std::nullopt;
}

std::optional<std::string> categoryFromBundle(const std::string& appName, const platform::AppRegistry& registry) {
  try {
    if (!registry.isKnownApplicationId(appName)) return std::nullopt;
    const auto entry = registry.entry(appName);
    if (!entry) return std::nullopt;
    const auto declared = declaredCategoryType(entry->categories);
    if (!declared) return std::nullopt;
    const auto it = bundleCategoryTable().find(lowercase(*declared));
    if (it == bundleCategoryTable().end()) return std::nullopt;
    return it->second;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<std::string> trackedAppNames() {
  const auto path = HistoryStore::applicationSupportDirectory() / "screentime.db";
  HistoryStore::ensureScreenTimeSchema(path);
  std::vector<std::string> names;
  try {
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadOnly, .busyTimeoutMs = 0});
    auto select = db.prepare(kTrackedNamesSql);
    while (select.step()) {
      if (!select.isNull(0)) names.push_back(select.columnText(0));
    }
  } catch (const std::exception&) {
    // A failed open or read yields the names read so far.
  }
  return names;
}

void autoCategorizeAll(const platform::AppRegistry& registry) {
  std::set<std::string> mapped;
  std::vector<std::string> tracked;
  try {
    for (const auto& mapping : CategoryMappingStore::allMappings()) mapped.insert(mapping.appName);
    tracked = trackedAppNames();
  } catch (const std::exception& error) {
    logLine(kLogComponent, std::string("Failed: ") + error.what(), LogLevel::Error);
    return;
  }
  int count = 0;
  for (const auto& name : tracked) {
    if (mapped.count(name)) continue;
    const auto category = categoryFromBundle(name, registry);
    if (!category) continue;
    ++count;
    try {
      CategoryMappingStore::setCategory(name, *category);
    } catch (const std::exception&) {
      // One failed write does not stop the others.
    }
  }
  if (count > 0) logLine(kLogComponent, "Auto-categorized " + std::to_string(count) + " app(s)");
}

}  // namespace kelvra::AppCategorizer
