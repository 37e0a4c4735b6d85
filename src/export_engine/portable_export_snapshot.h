#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "export_engine/export_path_template.h"
#include "export_engine/export_record.h"
#include "export_engine/export_shared_values.h"

namespace kelvra::ExportKit {

struct PortableExportProfileSnapshot {
  std::vector<std::string> formatIDs;
  std::string aggregateFolderTemplate;
  std::string aggregateFilenameTemplate;
  ExportWriteMode writeMode = ExportWriteMode::overwrite;
  std::vector<std::string> enabledPluginIDs;
  std::map<std::string, std::string> metadata;

  PortableExportProfileSnapshot() = default;
  // Repeated identifiers keep only their first occurrence.
  PortableExportProfileSnapshot(std::vector<std::string> formatIDs,
                                std::string aggregateFolderTemplate,
                                std::string aggregateFilenameTemplate, ExportWriteMode writeMode,
                                std::vector<std::string> enabledPluginIDs,
                                std::map<std::string, std::string> metadata);

  ExportPathTemplate aggregatePathTemplate(const std::string& fileExtension) const {
    return {aggregateFolderTemplate, aggregateFilenameTemplate, fileExtension};
  }
  bool operator==(const PortableExportProfileSnapshot&) const = default;
};
void to_json(nlohmann::json& json, const PortableExportProfileSnapshot& value);
void from_json(const nlohmann::json& json, PortableExportProfileSnapshot& value);

struct PortableExportTargetSnapshot {
  std::string kindID;
  std::optional<std::string> displayName;
  std::optional<std::string> destinationDisplayName;
  bool operator==(const PortableExportTargetSnapshot&) const = default;
};
void to_json(nlohmann::json& json, const PortableExportTargetSnapshot& value);
void from_json(const nlohmann::json& json, PortableExportTargetSnapshot& value);

// Records must be convertible to and from JSON (to_json/from_json).
template <typename Record>
struct PortableRemoteExportJobSnapshot {
  std::string jobID;  // canonical UUID text
  ExportDate createdAt;
  std::string sourceDeviceName;
  ExportDate dateRangeStart;
  ExportDate dateRangeEnd;
  std::vector<Record> records;
  PortableExportProfileSnapshot exportProfile;
  std::optional<PortableExportTargetSnapshot> requestedTarget;
};

template <typename Record>
void to_json(nlohmann::json& json, const PortableRemoteExportJobSnapshot<Record>& value) {
  json = nlohmann::json{{"jobID", value.jobID},
                        {"createdAt", internal::encodeDate(value.createdAt)},
                        {"sourceDeviceName", value.sourceDeviceName},
                        {"dateRangeStart", internal::encodeDate(value.dateRangeStart)},
                        {"dateRangeEnd", internal::encodeDate(value.dateRangeEnd)},
                        {"records", value.records},
                        {"exportProfile", value.exportProfile}};
  internal::putOptional(json, "requestedTarget", value.requestedTarget);
}

template <typename Record>
void from_json(const nlohmann::json& json, PortableRemoteExportJobSnapshot<Record>& value) {
  value.jobID = internal::decodeUUID(json.at("jobID"));
  value.createdAt = internal::decodeDate(json.at("createdAt"));
  json.at("sourceDeviceName").get_to(value.sourceDeviceName);
  value.dateRangeStart = internal::decodeDate(json.at("dateRangeStart"));
  value.dateRangeEnd = internal::decodeDate(json.at("dateRangeEnd"));
  json.at("records").get_to(value.records);
  json.at("exportProfile").get_to(value.exportProfile);
  internal::getOptional(json, "requestedTarget", value.requestedTarget);
}

}  // namespace kelvra::ExportKit
