#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvra::platform {

// One installed application, from its desktop entry. `id` is the desktop-file
// ID without ".desktop" (org.gnome.Nautilus, firefox-esr): the identifier the
// tracker records for the application.
struct AppEntry {
  std::string id;
  std::string name;           // localized Name
  std::string iconName;       // Icon: a theme name or an absolute path
  std::vector<std::string> categories;  // Categories, in file order
  std::string startupWmClass;
  std::string executable;     // the program of Exec, without arguments
};

// The installed applications. Answers from an index built once and refreshed
// when the application folders change; never builds a file path from a name
// it was asked about. Thread-safe.
class AppRegistry {
 public:
  virtual ~AppRegistry() = default;

  virtual std::optional<AppEntry> entry(const std::string& id) const = 0;
  // Whether `text` names an installed application (the question the tracker
  // and the name rules ask where other platforms test for a bundle identifier).
  virtual bool isKnownApplicationId(const std::string& text) const = 0;
  virtual std::vector<AppEntry> allEntries() const = 0;

  // Window-matching helpers for the front-window layer: the ID of the entry
  // whose StartupWMClass, or whose Exec program, equals the text. The
  // defaults scan allEntries(); indexes answer from their own maps.
  virtual std::optional<std::string> idForStartupWmClass(const std::string& wmClass) const {
    for (const auto& candidate : allEntries()) {
      if (!candidate.startupWmClass.empty() && candidate.startupWmClass == wmClass) return candidate.id;
    }
    return std::nullopt;
  }
  virtual std::optional<std::string> idForExecutable(const std::string& program) const {
    for (const auto& candidate : allEntries()) {
      if (!candidate.executable.empty() && candidate.executable == program) return candidate.id;
    }
    return std::nullopt;
  }
};

// A registry over a fixed list: the fake for tests and the demo.
class FakeAppRegistry final : public AppRegistry {
 public:
  explicit FakeAppRegistry(std::vector<AppEntry> entries = {}) : m_entries(std::move(entries)) {}
  void add(AppEntry entry) { m_entries.push_back(std::move(entry)); }

  std::optional<AppEntry> entry(const std::string& id) const override {
    for (const auto& candidate : m_entries) {
      if (candidate.id == id) return candidate;
    }
    return std::nullopt;
  }
  bool isKnownApplicationId(const std::string& text) const override { return entry(text).has_value(); }
  std::vector<AppEntry> allEntries() const override { return m_entries; }

 private:
  std::vector<AppEntry> m_entries;
};

}  // namespace kelvra::platform
