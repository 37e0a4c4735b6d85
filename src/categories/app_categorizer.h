#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvra {

namespace platform {
class AppRegistry;
}

// Gives apps the user has not categorised the category their desktop entry
// declares. The entry's freedesktop Categories are first turned into a
// declared category type (public.app-category.*), which the built-in table
// maps onto a category name; nothing is ever overwritten.
namespace AppCategorizer {

// Lower-case declared category type → category name (40 entries).
const std::map<std::string, std::string>& bundleCategoryTable();

// The declared category type of a desktop entry's Categories list: game
// genres first, then the more specific additional categories, then the
// main categories in file order. None when nothing maps.
std::optional<std::string> declaredCategoryType(const std::vector<std::string>& desktopCategories);

// The category of a recorded app name; none unless the registry knows the
// name as an application identifier and its entry declares a category the
// table knows. Any thread; never throws.
std::optional<std::string> categoryFromBundle(const std::string& appName, const platform::AppRegistry& registry);

// Every distinct app name in screentime.db of the data folder (the schema is
// applied first; that failure is thrown). Empty when the database cannot be
// opened or read afterwards.
std::vector<std::string> trackedAppNames();

// Maps every tracked, unmapped app whose entry declares a category; logs one
// "[AppCategorizer] …" line. Never throws.
void autoCategorizeAll(const platform::AppRegistry& registry);

}  // namespace AppCategorizer
}  // namespace kelvra
