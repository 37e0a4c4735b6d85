#include "export_engine/portable_export_snapshot.h"

#include <set>

namespace kelvra::ExportKit {
namespace {

std::vector<std::string> firstOccurrences(std::vector<std::string> ids) {
  std::set<std::string> seen;
  std::vector<std::string> kept;
  for (auto& id : ids) {
    if (seen.insert(id).second) kept.push_back(std::move(id));
  }
  return kept;
}

}  // namespace

PortableExportProfileSnapshot::PortableExportProfileSnapshot(
    std::vector<std::string> formats, std::string folder, std::string filename,
    ExportWriteMode mode, std::vector<std::string> plugins, std::map<std::string, std::string> meta)
    : formatIDs(firstOccurrences(std::move(formats))),
      aggregateFolderTemplate(std::move(folder)),
      aggregateFilenameTemplate(std::move(filename)),
      writeMode(mode),
      enabledPluginIDs(firstOccurrences(std::move(plugins))),
      metadata(std::move(meta)) {}

void to_json(nlohmann::json& json, const PortableExportProfileSnapshot& value) {
  json = nlohmann::json{{"formatIDs", value.formatIDs},
                        {"aggregateFolderTemplate", value.aggregateFolderTemplate},
                        {"aggregateFilenameTemplate", value.aggregateFilenameTemplate},
                        {"writeMode", value.writeMode},
                        {"enabledPluginIDs", value.enabledPluginIDs},
                        {"metadata", value.metadata}};
}

void from_json(const nlohmann::json& json, PortableExportProfileSnapshot& value) {
  json.at("formatIDs").get_to(value.formatIDs);
  json.at("aggregateFolderTemplate").get_to(value.aggregateFolderTemplate);
  json.at("aggregateFilenameTemplate").get_to(value.aggregateFilenameTemplate);
  json.at("writeMode").get_to(value.writeMode);
  json.at("enabledPluginIDs").get_to(value.enabledPluginIDs);
  json.at("metadata").get_to(value.metadata);
}

void to_json(nlohmann::json& json, const PortableExportTargetSnapshot& value) {
  json = nlohmann::json{{"kindID", value.kindID}};
  internal::putOptional(json, "displayName", value.displayName);
  internal::putOptional(json, "destinationDisplayName", value.destinationDisplayName);
}

void from_json(const nlohmann::json& json, PortableExportTargetSnapshot& value) {
  json.at("kindID").get_to(value.kindID);
  internal::getOptional(json, "displayName", value.displayName);
  internal::getOptional(json, "destinationDisplayName", value.destinationDisplayName);
}

}  // namespace kelvra::ExportKit
