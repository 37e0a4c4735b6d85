#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "export_engine/export_path_template.h"
#include "export_engine/internal/coding.h"

namespace kelvra::ExportKit {

// A note that a step raises without stopping the work.
struct ExportWarning {
  std::string id;
  std::string message;
  bool operator==(const ExportWarning&) const = default;
};
void to_json(nlohmann::json& json, const ExportWarning& value);
void from_json(const nlohmann::json& json, ExportWarning& value);

enum class ExportWriteMode { overwrite, append, update };
inline constexpr internal::RawValueTable<ExportWriteMode, 3> kExportWriteModeRawValues{{
    {ExportWriteMode::overwrite, "overwrite"},
    {ExportWriteMode::append, "append"},
    {ExportWriteMode::update, "update"},
}};
KELVRA_EXPORT_RAW_ENUM_CODING(ExportWriteMode, kExportWriteModeRawValues)
inline std::optional<ExportWriteMode> exportWriteModeFromRawValue(std::string_view raw) {
  return internal::valueOfRaw(kExportWriteModeRawValues, raw);
}

// The folder an export writes under: rootURL plus a relative base path.
struct ExportDestination {
  std::filesystem::path rootURL;
  std::string displayName;
  std::string baseRelativePath;

  ExportDestination() = default;
  // An absent display name becomes the last path component of rootURL.
  ExportDestination(std::filesystem::path rootURL, std::optional<std::string> displayName,
                    std::string baseRelativePath);

  // rootURL extended by the components of baseRelativePath as split under
  // the policy; throws the policy's ExportPathTemplateError.
  std::filesystem::path baseDirectoryURL(ExportPathSafetyPolicy policy) const;

  bool operator==(const ExportDestination&) const = default;
};
void to_json(nlohmann::json& json, const ExportDestination& value);
void from_json(const nlohmann::json& json, ExportDestination& value);

// Last path component of a folder, ignoring a trailing separator.
std::string lastPathComponent(const std::filesystem::path& path);

}  // namespace kelvra::ExportKit
