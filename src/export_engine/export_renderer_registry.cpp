#include "export_engine/export_renderer_registry.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <mutex>

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {

using nlohmann::json;

ExportFormatDescriptor::ExportFormatDescriptor(std::string id, std::string displayName,
                                               std::string fileExtension,
                                               std::optional<std::string> collisionSuffix,
                                               std::string contentType,
                                               std::optional<std::string> defaultSortKey)
    : id(std::move(id)),
      displayName(std::move(displayName)),
      fileExtension(std::move(fileExtension)),
      collisionSuffix(std::move(collisionSuffix)),
      contentType(std::move(contentType)),
      defaultSortKey(defaultSortKey ? std::move(*defaultSortKey) : this->displayName) {}

void to_json(json& j, const ExportFormatDescriptor& value) {
  j = json{{"id", value.id},
           {"displayName", value.displayName},
           {"fileExtension", value.fileExtension},
           {"contentType", value.contentType},
           {"defaultSortKey", value.defaultSortKey}};
  internal::putOptional(j, "collisionSuffix", value.collisionSuffix);
}

void from_json(const json& j, ExportFormatDescriptor& value) {
  j.at("id").get_to(value.id);
  j.at("displayName").get_to(value.displayName);
  j.at("fileExtension").get_to(value.fileExtension);
  internal::getOptional(j, "collisionSuffix", value.collisionSuffix);
  j.at("contentType").get_to(value.contentType);
  j.at("defaultSortKey").get_to(value.defaultSortKey);
}

ExportRenderContext ExportRenderContext::current() {
  static const ExportRenderContext shared = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<const icu::Calendar> calendar(icu::Calendar::createInstance(status));
    return ExportRenderContext{icu::Locale::getDefault(), std::move(calendar), {}};
  }();
  return shared;
}

bool ExportRenderContext::operator==(const ExportRenderContext& other) const {
  if (!(locale == other.locale) || userInfo != other.userInfo) return false;
  if (!calendar || !other.calendar) return calendar == other.calendar;
  return calendar->isEquivalentTo(*other.calendar) &&
         calendar->getTimeZone() == other.calendar->getTimeZone();
}

ExportRendererRegistryError ExportRendererRegistryError::duplicateFormatID(std::string id) {
  const std::string text = "Duplicate export renderer registered for format id '" + id + "'.";
  return {Kind::duplicateFormatID, std::move(id), text};
}

ExportRendererRegistryError ExportRendererRegistryError::missingFormatID(std::string id) {
  const std::string text = "No export renderer registered for format id '" + id + "'.";
  return {Kind::missingFormatID, std::move(id), text};
}

std::string exportFormatIdentifierToken(std::string_view id) {
  std::string token;
  const auto* bytes = reinterpret_cast<const uint8_t*>(id.data());
  const int32_t length = static_cast<int32_t>(id.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    constexpr uint32_t kKeep = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    const bool keep = c == '-' || c == '_' || (c >= 0 && (U_GET_GC_MASK(c) & kKeep) != 0);
    if (keep) {
      token.append(id.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    } else {
      token += '-';
    }
  }
  const size_t first = token.find_first_not_of('-');
  if (first == std::string::npos) return "format";
  const size_t last = token.find_last_not_of('-');
  return token.substr(first, last - first + 1);
}

namespace registry_detail {

std::vector<ExportFormatDescriptor> listingOrder(std::vector<ExportFormatDescriptor> descriptors) {
  std::stable_sort(descriptors.begin(), descriptors.end(), [](const auto& a, const auto& b) {
    const auto keyA = internal::nfc(a.defaultSortKey);
    const auto keyB = internal::nfc(b.defaultSortKey);
    if (keyA != keyB) return keyA < keyB;
    return internal::nfc(a.id) < internal::nfc(b.id);
  });
  return descriptors;
}

std::vector<ResolvedExportFormat> resolveFileNames(
    const std::vector<ExportFormatDescriptor>& formats, const std::string& baseFileName) {
  auto normalisedExtension = [](const std::string& extension) {
    std::string_view text = extension;
    while (!text.empty() && text.front() == '.') text.remove_prefix(1);
    while (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return internal::toLowerUnicode(text);
  };
  std::map<std::string, int> extensionCounts;
  for (const auto& format : formats) ++extensionCounts[normalisedExtension(format.fileExtension)];

  std::set<std::string> used;  // in NFC, so canonically equivalent names collide
  std::vector<ResolvedExportFormat> resolved;
  for (const auto& format : formats) {
    const auto extension = normalisedExtension(format.fileExtension);
    auto candidate = [&](const std::string& suffix) {
      return baseFileName + suffix + "." + extension;
    };
    std::string suffix;
    if (extensionCounts[extension] > 1 && format.collisionSuffix) suffix = *format.collisionSuffix;
    std::string name = candidate(suffix);
    const std::string token = exportFormatIdentifierToken(format.id);
    for (int n = 1; used.count(internal::nfc(name)) > 0; ++n) {
      name = candidate("-" + token + (n >= 2 ? "-" + std::to_string(n) : std::string()));
    }
    used.insert(internal::nfc(name));
    resolved.push_back({format, name});
  }
  return resolved;
}

}  // namespace registry_detail
}  // namespace kelvra::ExportKit
