#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "export_engine/export_renderer_registry.h"
#include "export_engine/export_shared_values.h"

namespace kelvra::ExportKit {

// One file an export intends to produce or change, fully described before
// anything is written.
struct PlannedExportFile {
  struct Role {
    enum class Kind { aggregate, supplemental, mutation };
    Kind kind = Kind::aggregate;
    // formatID of an aggregate file, pluginID of the other two.
    std::string identifier;

    static Role aggregate(std::string formatID) { return {Kind::aggregate, std::move(formatID)}; }
    static Role supplemental(std::string pluginID) {
      return {Kind::supplemental, std::move(pluginID)};
    }
    static Role mutation(std::string pluginID) { return {Kind::mutation, std::move(pluginID)}; }
    bool operator==(const Role&) const = default;
  };

  std::string id;
  Role role;
  std::string relativePath;
  std::optional<std::filesystem::path> destinationURL;
  std::string content;
  std::vector<ExportWarning> warnings;
  std::optional<ExportFormatDescriptor> format;
  std::optional<std::string> contentType;
  std::optional<std::string> displayName;
  std::optional<std::int64_t> estimatedByteCount;

  std::vector<std::string> pathComponents() const;
  std::string fileName() const;
  std::string directoryPath() const;
  std::int64_t contentByteCount() const { return static_cast<std::int64_t>(content.size()); }
  std::int64_t byteCount() const { return estimatedByteCount.value_or(contentByteCount()); }

  bool operator==(const PlannedExportFile&) const = default;
};

void to_json(nlohmann::json& json, const PlannedExportFile::Role& value);
void from_json(const nlohmann::json& json, PlannedExportFile::Role& value);
void to_json(nlohmann::json& json, const PlannedExportFile& value);
void from_json(const nlohmann::json& json, PlannedExportFile& value);

}  // namespace kelvra::ExportKit
