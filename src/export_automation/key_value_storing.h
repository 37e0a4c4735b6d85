#pragma once

#include <map>
#include <optional>
#include <string>

namespace kelvra::ExportAutomationKit {

// The slice of the host's preference store ("user defaults") that the
// automation stores use: byte data under a key. Writes report nothing.
class KeyValueStoring {
 public:
  virtual ~KeyValueStoring() = default;
  // The bytes under the key, or nothing when the key is absent or holds
  // something that is not byte data.
  virtual std::optional<std::string> data(const std::string& key) const = 0;
  virtual void setData(const std::string& bytes, const std::string& key) = 0;
  virtual void removeValue(const std::string& key) = 0;
};

class InMemoryKeyValueStore final : public KeyValueStoring {
 public:
  std::optional<std::string> data(const std::string& key) const override {
    const auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional(it->second);
  }
  void setData(const std::string& bytes, const std::string& key) override {
    values[key] = bytes;
    ++writeCount;
  }
  void removeValue(const std::string& key) override { values.erase(key); }

  std::map<std::string, std::string> values;
  int writeCount = 0;
};

}  // namespace kelvra::ExportAutomationKit
