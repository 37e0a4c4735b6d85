#include "export_automation/persisted_automation_configuration.h"

namespace kelvra::ExportAutomationKit {

void to_json(nlohmann::json& json, const AutomationExportRequestConfigurationSnapshot& value) {
  json = nlohmann::json{{"schemaVersion", value.schemaVersion},
                        {"requestKind", value.requestKind},
                        {"formatIDs", value.formatIDs},
                        {"metadata", value.metadata}};
  internal::putOptional(json, "destinationID", value.destinationID);
  if (value.encodedConfiguration)
    json["encodedConfiguration"] = internal::base64Encode(*value.encodedConfiguration);
}

void from_json(const nlohmann::json& json, AutomationExportRequestConfigurationSnapshot& value) {
  json.at("schemaVersion").get_to(value.schemaVersion);
  json.at("requestKind").get_to(value.requestKind);
  json.at("formatIDs").get_to(value.formatIDs);
  internal::getOptional(json, "destinationID", value.destinationID);
  value.encodedConfiguration.reset();
  if (const auto it = json.find("encodedConfiguration"); it != json.end() && !it->is_null()) {
    value.encodedConfiguration = internal::base64Decode(it->get<std::string>());
  }
  json.at("metadata").get_to(value.metadata);
}

void to_json(nlohmann::json& json, const PersistedAutomationConfiguration& value) {
  json = nlohmann::json{{"schedule", value.schedule}};
  internal::putOptional(json, "exportRequestConfiguration", value.exportRequestConfiguration);
}

PersistedAutomationConfiguration persistedAutomationConfigurationFromJSON(
    const nlohmann::json& json) {
  PersistedAutomationConfiguration configuration{json.at("schedule").get<AutomationSchedule>(),
                                                 std::nullopt};
  internal::getOptional(json, "exportRequestConfiguration",
                        configuration.exportRequestConfiguration);
  return configuration;
}

std::optional<PersistedAutomationConfiguration> UserDefaultsAutomationConfigurationStore::load()
    const {
  const auto bytes = m_userDefaults->data(m_storageKey);
  if (!bytes) return std::nullopt;
  return persistedAutomationConfigurationFromJSON(nlohmann::json::parse(*bytes));
}

void UserDefaultsAutomationConfigurationStore::save(
    const PersistedAutomationConfiguration& configuration) {
  // Encode fully before touching the store, so a failure leaves the old document.
  const std::string bytes = nlohmann::json(configuration).dump();
  m_userDefaults->setData(bytes, m_storageKey);
}

void UserDefaultsAutomationConfigurationStore::clear() {
  m_userDefaults->removeValue(m_storageKey);
}

}  // namespace kelvra::ExportAutomationKit
