#include "base/preferences.h"

#include <fstream>
#include <sstream>

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "base/log.h"
#include "base/paths.h"

namespace kelvra {
namespace {

// Data values are stored as {"$data": "<base64>"} so they survive the round
// trip through JSON as bytes and never read back as text.
constexpr const char* kDataTag = "$data";

bool isDataObject(const nlohmann::json& value) {
  return value.is_object() && value.size() == 1 && value.contains(kDataTag) &&
         value[kDataTag].is_string();
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64Encode(const Bytes& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned n = bytes[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<Bytes> base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto decodeChar = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int j = 0; j < 4; ++j) {
      const char c = text[i + j];
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        v[j] = 0;
        ++padding;
      } else {
        if (padding > 0) return std::nullopt;
        v[j] = decodeChar(c);
        if (v[j] < 0) return std::nullopt;
      }
    }
    const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<std::uint8_t>((n >> 16) & 0xFF));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  }
  return out;
}

bool PreferencesStore::contains(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  return m_values.contains(key);
}

std::optional<nlohmann::json> PreferencesStore::jsonValue(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  return *it;
}

std::optional<bool> PreferencesStore::boolValue(const std::string& key) const {
  auto value = jsonValue(key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::int64_t> PreferencesStore::intValue(const std::string& key) const {
  auto value = jsonValue(key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  return value->get<std::int64_t>();
}

std::optional<double> PreferencesStore::doubleValue(const std::string& key) const {
  auto value = jsonValue(key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string> PreferencesStore::stringValue(const std::string& key) const {
  auto value = jsonValue(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<Bytes> PreferencesStore::dataValue(const std::string& key) const {
  auto value = jsonValue(key);
  if (!value || !isDataObject(*value)) return std::nullopt;
  return base64Decode((*value)[kDataTag].get<std::string>());
}

std::optional<std::vector<std::string>> PreferencesStore::stringListValue(const std::string& key) const {
  auto value = jsonValue(key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : *value) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

PreferencesWrite PreferencesStore::setBool(const std::string& key, bool value) { return store(key, nlohmann::json(value)); }
PreferencesWrite PreferencesStore::setInt(const std::string& key, std::int64_t value) {
  return store(key, nlohmann::json(value));
}
PreferencesWrite PreferencesStore::setDouble(const std::string& key, double value) {
  return store(key, nlohmann::json(value));
}
PreferencesWrite PreferencesStore::setString(const std::string& key, const std::string& value) {
  return store(key, nlohmann::json(value));
}
PreferencesWrite PreferencesStore::setData(const std::string& key, const Bytes& value) {
  return store(key, nlohmann::json{{kDataTag, base64Encode(value)}});
}
PreferencesWrite PreferencesStore::setStringList(const std::string& key, const std::vector<std::string>& value) {
  return store(key, nlohmann::json(value));
}
PreferencesWrite PreferencesStore::setJson(const std::string& key, const nlohmann::json& value) {
  return store(key, value);
}
PreferencesWrite PreferencesStore::remove(const std::string& key) { return store(key, std::nullopt); }

PreferencesStore::ObserverId PreferencesStore::addObserver(Observer observer) {
  std::lock_guard lock(m_mutex);
  const ObserverId id = m_nextObserverId++;
  m_observers.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
  return id;
}

void PreferencesStore::removeObserver(ObserverId id) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_observers, [id](const auto& entry) { return entry.first == id; });
}

void PreferencesStore::loadInitialValues(nlohmann::json values) {
  std::lock_guard lock(m_mutex);
  m_values = values.is_object() ? std::move(values) : nlohmann::json::object();
}

PreferencesWrite PreferencesStore::store(const std::string& key, std::optional<nlohmann::json> value) {
  std::vector<std::shared_ptr<Observer>> observers;
  PreferencesWrite write;
  {
    std::lock_guard lock(m_mutex);
    if (value) {
      m_values[key] = std::move(*value);
    } else {
      if (!m_values.contains(key)) return write;
      m_values.erase(key);
    }
    write.error = persist(m_values);
    for (const auto& entry : m_observers) observers.push_back(entry.second);
  }
  for (const auto& observer : observers) (*observer)(key);
  return write;
}

JsonFilePreferencesStore::JsonFilePreferencesStore(std::filesystem::path path) : m_path(std::move(path)) {
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return;  // a fresh profile
  std::ostringstream text;
  text << in.rdbuf();
  nlohmann::json values = nlohmann::json::parse(text.str(), nullptr, false);
  if (values.is_discarded() || !values.is_object()) {
    // Keep the damaged file for the user instead of overwriting it.
    std::error_code ec;
    std::filesystem::rename(m_path, m_path.string() + ".corrupt", ec);
    logLine("Preferences", "Preferences file is not valid JSON; kept it as " + m_path.string() +
                               ".corrupt and started with defaults",
            LogLevel::Warning);
    return;
  }
  loadInitialValues(std::move(values));
}

std::string JsonFilePreferencesStore::persist(const nlohmann::json& values) {
  try {
    if (m_path.has_parent_path()) ensurePrivateDirectory(m_path.parent_path());
    writeFileAtomically(m_path, values.dump(2) + "\n", 0600);
    return {};
  } catch (const FileError& error) {
    logLine("Preferences", std::string("Could not save preferences: ") + error.what(), LogLevel::Error);
    return error.what();
  }
}

namespace {

std::mutex& standardMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<PreferencesStore>& standardStore() {
  static std::shared_ptr<PreferencesStore> store;
  return store;
}

}  // namespace

std::filesystem::path defaultPreferencesPath() { return xdgConfigHome() / "kelvra" / "preferences.json"; }

std::shared_ptr<PreferencesStore> standardPreferences() {
  std::lock_guard lock(standardMutex());
  auto& store = standardStore();
  if (!store) store = std::make_shared<JsonFilePreferencesStore>(defaultPreferencesPath());
  return store;
}

void setStandardPreferences(std::shared_ptr<PreferencesStore> store) {
  std::lock_guard lock(standardMutex());
  standardStore() = std::move(store);
}

}  // namespace kelvra
