#include "app/screenshot_options.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/paths.h"

namespace kelvra {

std::optional<ScreenshotTarget> parseScreenshotTarget(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  const QString name = colon < 0 ? text : text.left(colon);
  ScreenshotTarget target;
  target.page = colon < 0 ? QString() : text.mid(colon + 1);
  if (colon >= 0 && target.page.isEmpty()) return std::nullopt;
  if (name == QLatin1String("onboarding")) {
    // A step of the tour by its number ("onboarding:13", the closing step).
    bool number = true;
    const int step = target.page.toInt(&number);
    if (target.page.isEmpty() || (number && step >= 1 && step <= 99 && !target.page.startsWith(QLatin1Char('+')))) {
      return target;
    }
    return std::nullopt;
  }
  target.destination = navigationDestinationFromRawValue(name.toStdString());
  if (!target.destination) return std::nullopt;
  return target;
}

std::string applyPreferenceAssignment(PreferencesStore& preferences, const std::string& assignment) {
  const auto equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) return "--preference takes KEY=JSON, for example inputTrackingEnabled=true";
  const std::string key = assignment.substr(0, equals);
  const nlohmann::json value = nlohmann::json::parse(assignment.substr(equals + 1), nullptr, false);
  if (value.is_discarded()) return "--preference " + key + ": the value is not JSON (quote texts: '\"full\"')";
  if (value.is_boolean()) {
    preferences.setBool(key, value.get<bool>());
  } else if (value.is_number_integer()) {
    preferences.setInt(key, value.get<std::int64_t>());
  } else if (value.is_number()) {
    preferences.setDouble(key, value.get<double>());
  } else if (value.is_string()) {
    preferences.setString(key, value.get<std::string>());
  } else if (value.is_array() && std::all_of(value.begin(), value.end(), [](const auto& item) { return item.is_string(); })) {
    preferences.setStringList(key, value.get<std::vector<std::string>>());
  } else if (value.is_null()) {
    preferences.remove(key);
  } else {
    preferences.setJson(key, value);
  }
  return {};
}

ReadOnlyDataFolder::ReadOnlyDataFolder(bool copyRealFolder) : m_folder(std::make_unique<QTemporaryDir>()) {
  namespace fs = std::filesystem;
  if (!m_folder->isValid()) {
    m_error = "Could not create a temporary folder for the data copy";
    return;
  }
  const fs::path copyHome = fs::path(m_folder->path().toStdString());
  const fs::path copy = copyHome / "kelvra";
  // The real folder is never created or tightened here: only read.
  const fs::path real = xdgDataHome() / "kelvra";
  std::error_code error;
  fs::create_directory(copy, error);
  fs::permissions(copy, fs::perms::owner_all, error);
  if (copyRealFolder && fs::is_directory(real, error)) {
    fs::copy(real, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) m_error = "Could not copy the data folder " + real.string() + ": " + error.message();
  }
  if (const char* previous = std::getenv("XDG_DATA_HOME")) m_previousDataHome = previous;
  ::setenv("XDG_DATA_HOME", copyHome.c_str(), 1);
}

ReadOnlyDataFolder::~ReadOnlyDataFolder() {
  if (m_previousDataHome) {
    ::setenv("XDG_DATA_HOME", m_previousDataHome->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace kelvra
