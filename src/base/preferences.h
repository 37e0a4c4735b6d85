#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra {

using Bytes = std::vector<std::uint8_t>;

// What a change did to the store's file. The new value is in memory (and
// observers hear of it) either way; `error` says why the file could not be
// written.
struct PreferencesWrite {
  std::string error;  // empty when written
  bool ok() const { return error.empty(); }
};

// The application's typed key-value preferences ("user defaults"). Values keep
// their type: a Bool reads back as a Bool and never as a number, so rules such
// as "absent or not a Boolean means false" hold. Every typed getter returns
// nothing when the key is absent or holds another type. Thread-safe.
class PreferencesStore {
 public:
  using ObserverId = std::uint64_t;
  using Observer = std::function<void(const std::string& key)>;

  virtual ~PreferencesStore() = default;

  bool contains(const std::string& key) const;
  std::optional<bool> boolValue(const std::string& key) const;
  std::optional<std::int64_t> intValue(const std::string& key) const;
  // Integers read as doubles too, as numbers do in the platform's defaults.
  std::optional<double> doubleValue(const std::string& key) const;
  std::optional<std::string> stringValue(const std::string& key) const;
  std::optional<Bytes> dataValue(const std::string& key) const;
  std::optional<std::vector<std::string>> stringListValue(const std::string& key) const;
  // Any stored value, in its JSON form (data values as tagged objects).
  std::optional<nlohmann::json> jsonValue(const std::string& key) const;

  PreferencesWrite setBool(const std::string& key, bool value);
  PreferencesWrite setInt(const std::string& key, std::int64_t value);
  PreferencesWrite setDouble(const std::string& key, double value);
  PreferencesWrite setString(const std::string& key, const std::string& value);
  PreferencesWrite setData(const std::string& key, const Bytes& value);
  PreferencesWrite setStringList(const std::string& key, const std::vector<std::string>& value);
  // Arrays and dictionaries of plain JSON values.
  PreferencesWrite setJson(const std::string& key, const nlohmann::json& value);
  PreferencesWrite remove(const std::string& key);

  // Called after every change, on the thread that made it, outside the lock.
  ObserverId addObserver(Observer observer);
  void removeObserver(ObserverId id);

 protected:
  PreferencesStore() = default;
  // Called under the lock after the values changed; persists them and
  // answers why they could not be written (empty when they were).
  virtual std::string persist(const nlohmann::json& values) = 0;
  void loadInitialValues(nlohmann::json values);

 private:
  PreferencesWrite store(const std::string& key, std::optional<nlohmann::json> value);

  mutable std::mutex m_mutex;
  nlohmann::json m_values = nlohmann::json::object();
  std::vector<std::pair<ObserverId, std::shared_ptr<Observer>>> m_observers;
  ObserverId m_nextObserverId = 1;
};

// Keeps values in memory only: the fake for tests and the demo.
class InMemoryPreferencesStore final : public PreferencesStore {
 protected:
  std::string persist(const nlohmann::json&) override { return {}; }
};

// A JSON file written atomically (0600) on every change. A missing file is an
// empty store; an unreadable or malformed one is kept aside as
// "<name>.corrupt" (never overwritten silently) and the store starts empty.
class JsonFilePreferencesStore final : public PreferencesStore {
 public:
  explicit JsonFilePreferencesStore(std::filesystem::path path);
  const std::filesystem::path& path() const { return m_path; }

 protected:
  std::string persist(const nlohmann::json& values) override;

 private:
  std::filesystem::path m_path;
};

// The process-wide preferences of the application: by default a
// JsonFilePreferencesStore at $XDG_CONFIG_HOME/kelvra/preferences.json,
// created on first use. The composition root or a test may replace it.
std::shared_ptr<PreferencesStore> standardPreferences();
void setStandardPreferences(std::shared_ptr<PreferencesStore> store);
std::filesystem::path defaultPreferencesPath();

std::string base64Encode(const Bytes& bytes);
std::optional<Bytes> base64Decode(const std::string& text);

}  // namespace kelvra
