#include "export_engine/export_shared_values.h"

namespace kelvra::ExportKit {

void to_json(nlohmann::json& json, const ExportWarning& value) {
  json = nlohmann::json{{"id", value.id}, {"message", value.message}};
}

void from_json(const nlohmann::json& json, ExportWarning& value) {
  json.at("id").get_to(value.id);
  json.at("message").get_to(value.message);
}

std::string lastPathComponent(const std::filesystem::path& path) {
  auto trimmed = path;
  if (!trimmed.has_filename() && trimmed.has_relative_path()) trimmed = trimmed.parent_path();
  const auto name = trimmed.filename().string();
  return name.empty() ? trimmed.string() : name;
}

ExportDestination::ExportDestination(std::filesystem::path root, std::optional<std::string> name,
                                     std::string base)
    : rootURL(std::move(root)),
      displayName(name ? std::move(*name) : lastPathComponent(rootURL)),
      baseRelativePath(std::move(base)) {}

std::filesystem::path ExportDestination::baseDirectoryURL(ExportPathSafetyPolicy policy) const {
  std::filesystem::path result = rootURL;
  for (const auto& component : split(policy, baseRelativePath)) result /= component;
  return result;
}

void to_json(nlohmann::json& json, const ExportDestination& value) {
  json = nlohmann::json{{"rootURL", internal::encodeFileURL(value.rootURL)},
                        {"displayName", value.displayName},
                        {"baseRelativePath", value.baseRelativePath}};
}

void from_json(const nlohmann::json& json, ExportDestination& value) {
  value.rootURL = internal::decodeFileURL(json.at("rootURL"));
  json.at("displayName").get_to(value.displayName);
  json.at("baseRelativePath").get_to(value.baseRelativePath);
}

}  // namespace kelvra::ExportKit
