#include "export_engine/export_path_template.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {
namespace {

constexpr std::string_view kNulReason = "contains a NUL character";

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "^[A-Za-z]:[\\/]"
bool startsWithDriveRoot(std::string_view text) {
  return text.size() >= 3 && isAsciiLetter(text[0]) && text[1] == ':' &&
         (text[2] == '/' || text[2] == '\\');
}

bool isAbsolute(std::string_view trimmed) {
  return (!trimmed.empty() && (trimmed.front() == '/' || trimmed.front() == '\\')) ||
         startsWithDriveRoot(trimmed);
}

std::vector<std::string> splitRefusingTraversalAndNul(std::string_view path) {
  auto parts = internal::baseSplitPath(path);
  for (const auto& component : parts) {
    if (component == "..")
      throw ExportPathTemplateError::pathTraversalNotAllowed(std::string(path));
    if (component.find('\0') != std::string::npos) {
      throw ExportPathTemplateError::invalidPathComponent(component, std::string(kNulReason));
    }
  }
  return parts;
}

std::vector<std::string> sanitize(std::string_view path) {
  std::string_view text = internal::trimWhitespaceAndNewlines(path);
  while (!text.empty() && (text.front() == '/' || text.front() == '\\')) text.remove_prefix(1);
  // "^[A-Za-z]:[\\/]*", once.
  if (text.size() >= 2 && isAsciiLetter(text[0]) && text[1] == ':') {
    text.remove_prefix(2);
    while (!text.empty() && (text.front() == '/' || text.front() == '\\')) text.remove_prefix(1);
  }
  std::vector<std::string> kept;
  for (auto& component : internal::baseSplitPath(text)) {
    if (component == "." || component == "..") continue;
    for (char& c : component) {
      switch (c) {
        case '\0':
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
          c = '_';
          break;
        default:
          break;
      }
    }
    if (!component.empty()) kept.push_back(std::move(component));
  }
  return kept;
}

void replaceAll(std::string& text, const std::string& needle, const std::string& replacement) {
  if (needle.empty()) return;
  std::string result;
  size_t start = 0;
  while (true) {
    const size_t found = text.find(needle, start);
    if (found == std::string::npos) break;
    result.append(text, start, found - start);
    result += replacement;
    start = found + needle.size();
  }
  if (start == 0) return;
  result.append(text, start, std::string::npos);
  text = std::move(result);
}

}  // namespace

ExportPathTemplateError::ExportPathTemplateError(Kind kind, std::string path, std::string reason,
                                                 const std::string& description)
    : std::runtime_error(description),
      m_kind(kind),
      m_path(std::move(path)),
      m_reason(std::move(reason)),
      m_description(description) {}

ExportPathTemplateError ExportPathTemplateError::absolutePathNotAllowed(std::string path) {
  return {Kind::absolutePathNotAllowed,
          std::move(path),
          {},
          "Export path templates must be relative to the selected destination. Absolute paths are "
          "not allowed."};
}

ExportPathTemplateError ExportPathTemplateError::pathTraversalNotAllowed(std::string path) {
  return {Kind::pathTraversalNotAllowed,
          std::move(path),
          {},
          "Export path templates cannot contain '..' because traversal could write outside the "
          "selected "
          "destination."};
}

ExportPathTemplateError ExportPathTemplateError::invalidPathComponent(std::string component,
                                                                      std::string reason) {
  const std::string description =
      "Export path component '" + component + "' is invalid: " + reason + ".";
  return {Kind::invalidPathComponent, std::move(component), std::move(reason), description};
}

std::vector<std::string> split(ExportPathSafetyPolicy policy, std::string_view path) {
  switch (policy) {
    case ExportPathSafetyPolicy::preserveCurrentBehavior:
      // Only traversal and NUL are refused; roots, "." and drive letters pass.
      return splitRefusingTraversalAndNul(path);
    case ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths:
      if (isAbsolute(internal::trimWhitespaceAndNewlines(path))) {
        throw ExportPathTemplateError::absolutePathNotAllowed(std::string(path));
      }
      return splitRefusingTraversalAndNul(path);
    case ExportPathSafetyPolicy::sanitizePathComponents:
      return sanitize(path);
  }
  return {};
}

std::filesystem::path destinationURL(ExportPathSafetyPolicy policy,
                                     const std::filesystem::path& base,
                                     std::string_view relativePath, bool /*isDirectory*/) {
  std::filesystem::path result = base;
  for (const auto& component : split(policy, relativePath)) result /= component;
  return result;
}

std::string components(ExportPathSafetyPolicy policy, const std::vector<std::string>& paths) {
  std::vector<std::string> all;
  for (const auto& path : paths) {
    auto parts = split(policy, path);
    all.insert(all.end(), parts.begin(), parts.end());
  }
  return internal::join(all, "/");
}

std::map<std::string, std::string> ExportPathVariables::builtInValues() const {
  const icu::Locale locale = dateEnvironment.localeID
                                 ? icu::Locale(dateEnvironment.localeID->c_str())
                                 : icu::Locale::getDefault();
  std::unique_ptr<icu::TimeZone> zone(
      dateEnvironment.timeZoneID
          ? icu::TimeZone::createTimeZone(dateEnvironment.timeZoneID->c_str())
          : icu::TimeZone::createDefault());
  const UDate when = static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());

  auto format = [&](const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(pattern), locale, status);
    if (U_FAILURE(status)) return std::string();
    formatter.setTimeZone(*zone);
    icu::UnicodeString out;
    formatter.format(when, out);
    std::string text;
    out.toUTF8String(text);
    return text;
  };

  std::map<std::string, std::string> values{
      {"date", format("yyyy-MM-dd")}, {"year", format("yyyy")},    {"month", format("MM")},
      {"day", format("dd")},          {"weekday", format("EEEE")}, {"monthName", format("MMMM")},
  };
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(zone->clone(), locale, status));
  int month = 1;
  if (U_SUCCESS(status)) {
    calendar->setTime(when, status);
    const int32_t zeroBased = calendar->get(UCAL_MONTH, status);
    if (U_SUCCESS(status)) month = zeroBased + 1;
  }
  values["quarter"] = "Q" + std::to_string((month - 1) / 3 + 1);
  return values;
}

std::map<std::string, std::string> ExportPathVariables::allValues() const {
  auto all = builtInValues();
  for (const auto& [key, value] : values) all[key] = value;
  return all;
}

std::string ExportPathVariables::expand(std::string_view templateText) const {
  std::string text(templateText);
  // std::map orders UTF-8 keys bytewise, which is code-point order.
  for (const auto& [key, value] : allValues()) replaceAll(text, "{" + key + "}", value);
  return text;
}

std::string ExportPathTemplate::expandedFolder(const ExportPathVariables& variables) const {
  return variables.expand(folderTemplate);
}

std::string ExportPathTemplate::expandedFilename(const ExportPathVariables& variables) const {
  std::string name = variables.expand(filenameTemplate);
  std::string_view extension = fileExtension;
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  while (!extension.empty() && extension.back() == '.') extension.remove_suffix(1);
  if (!extension.empty()) {
    name += '.';
    name += extension;
  }
  return name;
}

ExportPathPlan ExportPathTemplate::plan(const ExportPathVariables& variables,
                                        ExportPathSafetyPolicy policy) const {
  const std::string folderText = expandedFolder(variables);
  const std::string fileText = expandedFilename(variables);
  const auto folderComponents = split(policy, folderText);
  const auto fileComponents = split(policy, fileText);
  ExportPathPlan result;
  result.folderPath = internal::join(folderComponents, "/");
  result.filename = internal::join(fileComponents, "/");
  result.components = folderComponents;
  result.components.insert(result.components.end(), fileComponents.begin(), fileComponents.end());
  result.relativePath = internal::join(result.components, "/");
  return result;
}

std::string ExportPathTemplate::relativePath(const ExportPathVariables& variables,
                                             ExportPathSafetyPolicy policy) const {
  return plan(variables, policy).relativePath;
}

void to_json(nlohmann::json& json, const ExportPathVariables& value) {
  json = nlohmann::json{{"date", internal::encodeDate(value.date)}, {"values", value.values}};
}

void from_json(const nlohmann::json& json, ExportPathVariables& value) {
  value.date = internal::decodeDate(json.at("date"));
  value.values = json.at("values").get<std::map<std::string, std::string>>();
}

void to_json(nlohmann::json& json, const ExportPathPlan& value) {
  json = nlohmann::json{{"folderPath", value.folderPath},
                        {"filename", value.filename},
                        {"relativePath", value.relativePath},
                        {"components", value.components}};
}

void from_json(const nlohmann::json& json, ExportPathPlan& value) {
  json.at("folderPath").get_to(value.folderPath);
  json.at("filename").get_to(value.filename);
  json.at("relativePath").get_to(value.relativePath);
  json.at("components").get_to(value.components);
}

void to_json(nlohmann::json& json, const ExportPathTemplate& value) {
  json = nlohmann::json{{"folderTemplate", value.folderTemplate},
                        {"filenameTemplate", value.filenameTemplate},
                        {"fileExtension", value.fileExtension}};
}

void from_json(const nlohmann::json& json, ExportPathTemplate& value) {
  json.at("folderTemplate").get_to(value.folderTemplate);
  json.at("filenameTemplate").get_to(value.filenameTemplate);
  json.at("fileExtension").get_to(value.fileExtension);
}

}  // namespace kelvra::ExportKit
