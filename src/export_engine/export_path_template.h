#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "export_engine/internal/coding.h"

namespace kelvra::ExportKit {

// How a relative path from settings or record data is vetted before it is
// joined onto a destination folder.
enum class ExportPathSafetyPolicy {
  preserveCurrentBehavior,
  rejectTraversalAndAbsolutePaths,
  sanitizePathComponents
};

inline constexpr internal::RawValueTable<ExportPathSafetyPolicy, 3>
    kExportPathSafetyPolicyRawValues{{
        {ExportPathSafetyPolicy::preserveCurrentBehavior, "preserveCurrentBehavior"},
        {ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths,
         "rejectTraversalAndAbsolutePaths"},
        {ExportPathSafetyPolicy::sanitizePathComponents, "sanitizePathComponents"},
    }};
KELVRA_EXPORT_RAW_ENUM_CODING(ExportPathSafetyPolicy, kExportPathSafetyPolicyRawValues)
inline std::optional<ExportPathSafetyPolicy> exportPathSafetyPolicyFromRawValue(
    std::string_view raw) {
  return internal::valueOfRaw(kExportPathSafetyPolicyRawValues, raw);
}

class ExportPathTemplateError : public std::runtime_error {
 public:
  enum class Kind { absolutePathNotAllowed, pathTraversalNotAllowed, invalidPathComponent };

  static ExportPathTemplateError absolutePathNotAllowed(std::string path);
  static ExportPathTemplateError pathTraversalNotAllowed(std::string path);
  static ExportPathTemplateError invalidPathComponent(std::string component, std::string reason);

  Kind kind() const { return m_kind; }
  // The path handed to the split, or the offending component.
  const std::string& path() const { return m_path; }
  const std::string& reason() const { return m_reason; }
  // Unlike what(), keeps a NUL character of the component.
  const std::string& description() const { return m_description; }

  bool operator==(const ExportPathTemplateError& other) const {
    return m_kind == other.m_kind && m_path == other.m_path && m_reason == other.m_reason;
  }

 private:
  ExportPathTemplateError(Kind kind, std::string path, std::string reason,
                          const std::string& description);
  Kind m_kind;
  std::string m_path;
  std::string m_reason;
  std::string m_description;
};

// Splits a path into components under the policy; throws ExportPathTemplateError.
std::vector<std::string> split(ExportPathSafetyPolicy policy, std::string_view path);
// The base with the components of the relative path appended (the base itself
// when there are none). File-system paths carry no directory flag; it is kept
// for callers that mirror URL semantics.
std::filesystem::path destinationURL(ExportPathSafetyPolicy policy,
                                     const std::filesystem::path& base,
                                     std::string_view relativePath, bool isDirectory);
// Every part split under the policy, all components joined with "/".
std::string components(ExportPathSafetyPolicy policy, const std::vector<std::string>& paths);

// The locale and time zone used for the built-in date variables; absent
// fields mean the process's current ICU defaults.
struct ExportDateEnvironment {
  std::optional<std::string> localeID;
  std::optional<std::string> timeZoneID;
};

struct ExportPathVariables {
  std::chrono::system_clock::time_point date;
  std::map<std::string, std::string> values;
  // Not part of the stored form or of equality.
  ExportDateEnvironment dateEnvironment;

  ExportPathVariables() = default;
  ExportPathVariables(std::chrono::system_clock::time_point date,
                      std::map<std::string, std::string> values,
                      ExportDateEnvironment environment = {})
      : date(date), values(std::move(values)), dateEnvironment(std::move(environment)) {}

  std::map<std::string, std::string> builtInValues() const;
  std::map<std::string, std::string> allValues() const;
  std::string expand(std::string_view templateText) const;

  bool operator==(const ExportPathVariables& other) const {
    return date == other.date && values == other.values;
  }
};
void to_json(nlohmann::json& json, const ExportPathVariables& value);
void from_json(const nlohmann::json& json, ExportPathVariables& value);

struct ExportPathPlan {
  std::string folderPath;
  std::string filename;
  std::string relativePath;
  std::vector<std::string> components;
  bool operator==(const ExportPathPlan&) const = default;
};
void to_json(nlohmann::json& json, const ExportPathPlan& value);
void from_json(const nlohmann::json& json, ExportPathPlan& value);

struct ExportPathTemplate {
  std::string folderTemplate;
  std::string filenameTemplate;
  std::string fileExtension;

  std::string expandedFolder(const ExportPathVariables& variables) const;
  std::string expandedFilename(const ExportPathVariables& variables) const;
  ExportPathPlan plan(const ExportPathVariables& variables, ExportPathSafetyPolicy policy) const;
  std::string relativePath(const ExportPathVariables& variables,
                           ExportPathSafetyPolicy policy) const;

  bool operator==(const ExportPathTemplate&) const = default;
};
void to_json(nlohmann::json& json, const ExportPathTemplate& value);
void from_json(const nlohmann::json& json, ExportPathTemplate& value);

}  // namespace kelvra::ExportKit
