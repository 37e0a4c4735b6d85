#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "export_automation/automation_schedule.h"
#include "export_automation/key_value_storing.h"

namespace kelvra::ExportAutomationKit {

// A frozen description of the export a scheduled run performs; kept whole,
// never interpreted here.
struct AutomationExportRequestConfigurationSnapshot {
  std::int64_t schemaVersion = 0;
  std::string requestKind;
  std::vector<std::string> formatIDs;
  std::optional<std::string> destinationID;
  std::optional<std::string> encodedConfiguration;  // bytes, base64 in JSON
  std::map<std::string, std::string> metadata;
  bool operator==(const AutomationExportRequestConfigurationSnapshot&) const = default;
};
void to_json(nlohmann::json& json, const AutomationExportRequestConfigurationSnapshot& value);
void from_json(const nlohmann::json& json, AutomationExportRequestConfigurationSnapshot& value);

struct PersistedAutomationConfiguration {
  AutomationSchedule schedule;
  std::optional<AutomationExportRequestConfigurationSnapshot> exportRequestConfiguration;
  bool operator==(const PersistedAutomationConfiguration&) const = default;
};
void to_json(nlohmann::json& json, const PersistedAutomationConfiguration& value);
PersistedAutomationConfiguration persistedAutomationConfigurationFromJSON(
    const nlohmann::json& json);

class AutomationConfigurationStoring {
 public:
  virtual ~AutomationConfigurationStoring() = default;
  virtual std::optional<PersistedAutomationConfiguration> load() const = 0;
  virtual void save(const PersistedAutomationConfiguration& configuration) = 0;
  virtual void clear() = 0;
};

// One JSON document under one key of the host's key-value store. A document
// that no longer decodes makes load() throw and stays in place.
class UserDefaultsAutomationConfigurationStore final : public AutomationConfigurationStoring {
 public:
  UserDefaultsAutomationConfigurationStore(std::string storageKey,
                                           std::shared_ptr<KeyValueStoring> userDefaults)
      : m_storageKey(std::move(storageKey)), m_userDefaults(std::move(userDefaults)) {}

  std::optional<PersistedAutomationConfiguration> load() const override;
  void save(const PersistedAutomationConfiguration& configuration) override;
  void clear() override;

  const std::string& storageKey() const { return m_storageKey; }

 private:
  std::string m_storageKey;
  std::shared_ptr<KeyValueStoring> m_userDefaults;
};

}  // namespace kelvra::ExportAutomationKit
