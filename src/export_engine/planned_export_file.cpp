#include "export_engine/planned_export_file.h"

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {

using nlohmann::json;

std::vector<std::string> PlannedExportFile::pathComponents() const {
  return internal::baseSplitPath(relativePath);
}

std::string PlannedExportFile::fileName() const {
  const auto parts = pathComponents();
  if (parts.empty()) return std::string(internal::trimWhitespaceAndNewlines(relativePath));
  return parts.back();
}

std::string PlannedExportFile::directoryPath() const {
  auto parts = pathComponents();
  if (parts.size() < 2) return {};
  parts.pop_back();
  return internal::join(parts, "/");
}

void to_json(json& j, const PlannedExportFile::Role& value) {
  switch (value.kind) {
    case PlannedExportFile::Role::Kind::aggregate:
      j = json{{"aggregate", {{"formatID", value.identifier}}}};
      break;
    case PlannedExportFile::Role::Kind::supplemental:
      j = json{{"supplemental", {{"pluginID", value.identifier}}}};
      break;
    case PlannedExportFile::Role::Kind::mutation:
      j = json{{"mutation", {{"pluginID", value.identifier}}}};
      break;
  }
}

void from_json(const json& j, PlannedExportFile::Role& value) {
  using Kind = PlannedExportFile::Role::Kind;
  if (!j.is_object()) throw ExportDecodingError("Invalid number of keys found, expected one.");
  int found = 0;
  for (const char* key : {"aggregate", "supplemental", "mutation"})
    found += j.contains(key) ? 1 : 0;
  if (found != 1) throw ExportDecodingError("Invalid number of keys found, expected one.");
  if (j.contains("aggregate")) {
    value = {Kind::aggregate, j.at("aggregate").at("formatID").get<std::string>()};
  } else if (j.contains("supplemental")) {
    value = {Kind::supplemental, j.at("supplemental").at("pluginID").get<std::string>()};
  } else {
    value = {Kind::mutation, j.at("mutation").at("pluginID").get<std::string>()};
  }
}

void to_json(json& j, const PlannedExportFile& value) {
  j = json{{"id", value.id},
           {"role", value.role},
           {"relativePath", value.relativePath},
           {"content", value.content},
           {"warnings", value.warnings}};
  if (value.destinationURL) j["destinationURL"] = internal::encodeFileURL(*value.destinationURL);
  internal::putOptional(j, "format", value.format);
  internal::putOptional(j, "contentType", value.contentType);
  internal::putOptional(j, "displayName", value.displayName);
  internal::putOptional(j, "estimatedByteCount", value.estimatedByteCount);
}

void from_json(const json& j, PlannedExportFile& value) {
  j.at("id").get_to(value.id);
  j.at("role").get_to(value.role);
  j.at("relativePath").get_to(value.relativePath);
  const auto url = j.find("destinationURL");
  value.destinationURL.reset();
  if (url != j.end() && !url->is_null()) value.destinationURL = internal::decodeFileURL(*url);
  j.at("content").get_to(value.content);
  j.at("warnings").get_to(value.warnings);
  internal::getOptional(j, "format", value.format);
  internal::getOptional(j, "contentType", value.contentType);
  internal::getOptional(j, "displayName", value.displayName);
  internal::getOptional(j, "estimatedByteCount", value.estimatedByteCount);
}

}  // namespace kelvra::ExportKit
