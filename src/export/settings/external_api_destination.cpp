#include "export/settings/external_api_destination.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include "store/models.h"

namespace kelvra {
namespace {

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

template <typename Enum, std::size_t N>
Enum enumFromRaw(const std::array<const char*, N>& table, const nlohmann::json& json,
                 const char* typeName) {
  const auto raw = json.get<std::string>();
  for (std::size_t i = 0; i < N; ++i)
    if (raw == table[i]) return static_cast<Enum>(i);
  throw std::invalid_argument(std::string("Cannot initialize ") + typeName +
                              " from invalid value " + raw);
}

constexpr std::array<const char*, 3> kMethodRaw{"POST", "PUT", "PATCH"};
constexpr std::array<const char*, 3> kAuthRaw{"none", "bearerToken", "apiKeyHeader"};
constexpr std::array<const char*, 2> kBodyRaw{"jsonEnvelope", "rawContent"};

// Parses "scheme://authority/path?query". Anything else has no host.
std::optional<EndpointURL> parseURL(const std::string& text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  EndpointURL url;
  url.text = text;
  url.scheme = lower(text.substr(0, colon));
  if (!std::isalpha(static_cast<unsigned char>(url.scheme[0]))) return std::nullopt;
  for (char c : url.scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return std::nullopt;
  if (text.compare(colon + 1, 2, "//") != 0) return url;  // no authority, no host
  const auto authorityStart = colon + 3;
  const auto authorityEnd = text.find_first_of("/?#", authorityStart);
  std::string authority = text.substr(authorityStart, authorityEnd == std::string::npos
                                                          ? std::string::npos
                                                          : authorityEnd - authorityStart);
  if (authority.find('@') != std::string::npos) throw std::domain_error("userinfo");
  std::string host = authority;
  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      portText = authority.substr(close + 2);
    }
  } else if (const auto portColon = authority.rfind(':'); portColon != std::string::npos) {
    host = authority.substr(0, portColon);
    portText = authority.substr(portColon + 1);
  }
  if (!portText.empty()) {
    if (portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(),
                     [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    const int port = std::stoi(portText);
    if (port > 65535) return std::nullopt;
    url.port = port;
  }
  url.host = lower(host);
  std::string rest = authorityEnd == std::string::npos ? "" : text.substr(authorityEnd);
  if (const auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
  url.pathAndQuery = rest.empty() || rest[0] != '/' ? "/" + rest : rest;
  return url;
}

}  // namespace

std::string trimmedWhitespace(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && isBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::string rawValue(ExportDeliveryKind value) {
  return value == ExportDeliveryKind::localFolder ? "localFolder" : "externalAPI";
}
std::string rawValue(ExternalAPIHTTPMethod value) { return kMethodRaw[static_cast<int>(value)]; }
std::string rawValue(ExternalAPIAuthMode value) { return kAuthRaw[static_cast<int>(value)]; }
std::string rawValue(ExternalAPIBodyMode value) { return kBodyRaw[static_cast<int>(value)]; }
std::string displayName(ExportDeliveryKind value) {
  return value == ExportDeliveryKind::localFolder ? "Local Folder" : "External API";
}
std::string displayName(ExternalAPIAuthMode value) {
  switch (value) {
    case ExternalAPIAuthMode::none: return "No Auth";
    case ExternalAPIAuthMode::bearerToken: return "Bearer Token";
    case ExternalAPIAuthMode::apiKeyHeader: return "API Key Header";
  }
  return {};
}
std::string displayName(ExternalAPIBodyMode value) {
  return value == ExternalAPIBodyMode::jsonEnvelope ? "JSON Envelope" : "Raw Export Body";
}

// --- errors ---------------------------------------------------------------

ExternalAPIExportError::ExternalAPIExportError(Kind kind, std::string text)
    : m_kind(kind), m_text(std::move(text)) {}

ExternalAPIExportError ExternalAPIExportError::invalidConfiguration(std::string message) {
  ExternalAPIExportError e(Kind::invalidConfiguration, std::move(message));
  e.m_description = e.description();
  return e;
}
ExternalAPIExportError ExternalAPIExportError::invalidEndpoint(std::string detail) {
  ExternalAPIExportError e(Kind::invalidEndpoint, std::move(detail));
  e.m_description = e.description();
  return e;
}
ExternalAPIExportError ExternalAPIExportError::insecureEndpoint(std::string url) {
  ExternalAPIExportError e(Kind::insecureEndpoint, std::move(url));
  e.m_description = e.description();
  return e;
}
ExternalAPIExportError ExternalAPIExportError::missingCredential(ExternalAPIAuthMode mode) {
  ExternalAPIExportError e(Kind::missingCredential, {});
  e.m_mode = mode;
  e.m_description = e.description();
  return e;
}
ExternalAPIExportError ExternalAPIExportError::invalidHeader(std::string detail) {
  ExternalAPIExportError e(Kind::invalidHeader, std::move(detail));
  e.m_description = e.description();
  return e;
}
ExternalAPIExportError ExternalAPIExportError::requestFailed(
    int statusCode, std::optional<std::string> responsePreview) {
  ExternalAPIExportError e(Kind::requestFailed, {});
  e.m_status = statusCode;
  e.m_preview = std::move(responsePreview);
  e.m_description = e.description();
  return e;
}
ExternalAPIExportError ExternalAPIExportError::transport(std::string detail) {
  ExternalAPIExportError e(Kind::transport, std::move(detail));
  e.m_description = e.description();
  return e;
}
ExternalAPIExportError ExternalAPIExportError::keychain(std::string message) {
  ExternalAPIExportError e(Kind::keychain, std::move(message));
  e.m_description = e.description();
  return e;
}

std::string ExternalAPIExportError::description() const {
  switch (m_kind) {
    case Kind::invalidConfiguration: return m_text;
    case Kind::invalidEndpoint: return "External API endpoint is invalid: " + m_text;
    case Kind::insecureEndpoint:
      return "External API endpoint must use HTTPS: " + maskedURL(m_text);
    case Kind::missingCredential:
      return "A saved " + lower(displayName(m_mode)) +
             " secret is required before exporting to this API.";
    case Kind::invalidHeader: return "External API header is invalid: " + m_text;
    case Kind::requestFailed:
      if (m_preview && !m_preview->empty())
        return "External API returned HTTP " + std::to_string(m_status) + ": " + *m_preview;
      return "External API returned HTTP " + std::to_string(m_status) + ".";
    case Kind::transport: return "External API request failed: " + m_text;
    case Kind::keychain: return m_text;
  }
  return {};
}

std::optional<std::string> ExternalAPIExportError::recoverySuggestion() const {
  switch (m_kind) {
    case Kind::insecureEndpoint:
      return "Use an HTTPS endpoint. HTTP is only intended for local development/test "
             "configurations.";
    case Kind::missingCredential:
      return "Paste the secret in Destination \u2192 External API and save it to the keyring.";
    case Kind::requestFailed:
      return "Check the endpoint, authentication, and server logs, then try again.";
    default: return std::nullopt;
  }
}

// --- URLs -----------------------------------------------------------------

std::string maskedURL(const std::string& url) {
  const auto query = url.find('?');
  if (query == std::string::npos) return url;
  const auto fragment = url.find('#', query);
  return url.substr(0, query) + "?\u2026" +
         (fragment == std::string::npos ? std::string() : url.substr(fragment));
}

bool isLoopbackHost(const std::string& host) {
  const std::string h = lower(host);
  if (h == "localhost" || h == "[::1]" || h == "::1") return true;
  // 127.0.0.0/8 written as a dotted quad.
  if (h.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : h) {
    if (c == '.') ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return dots == 3;
}

// --- destinations ---------------------------------------------------------

ExternalAPIExportDestination ExternalAPIExportDestination::makeNew() {
  ExternalAPIExportDestination destination;
  destination.credentialID = makeUuid();
  return destination;
}

EndpointURL ExternalAPIExportDestination::validatedEndpointURL() const {
  const std::string trimmed = trimmedWhitespace(endpointURLString);
  if (trimmed.empty()) throw ExternalAPIExportError::invalidEndpoint("missing URL");
  std::optional<EndpointURL> url;
  try {
    url = parseURL(trimmed);
  } catch (const std::domain_error&) {
    // Credentials in the URL would be stored in the settings and logged.
    throw ExternalAPIExportError::invalidEndpoint(
        "a URL with user information is not allowed; use the Auth controls instead");
  }
  if (!url || url->scheme.empty() || url->host.empty() || url->host == "[]")
    throw ExternalAPIExportError::invalidEndpoint(maskedURL(trimmed));
  if (url->scheme == "https") return *url;
  if (url->scheme == "http" && allowInsecureHTTP) return *url;
  throw ExternalAPIExportError::insecureEndpoint(trimmed);
}

ExternalAPIExportDestination ExternalAPIExportDestination::validate() const {
  ExternalAPIExportDestination copy = *this;
  copy.endpointURLString = trimmedWhitespace(endpointURLString);
  copy.apiKeyHeaderName = trimmedWhitespace(apiKeyHeaderName);
  copy.customHeaders.clear();
  for (const auto& header : customHeaders) {
    ExternalAPIHeaderField trimmed = header;
    trimmed.name = trimmedWhitespace(header.name);
    trimmed.value = trimmedWhitespace(header.value);
    if (trimmed.name.empty() && trimmed.value.empty()) continue;
    copy.customHeaders.push_back(std::move(trimmed));
  }
  copy.validatedEndpointURL();
  if (copy.authMode == ExternalAPIAuthMode::apiKeyHeader && copy.apiKeyHeaderName.empty())
    throw ExternalAPIExportError::invalidConfiguration("API key header name is required.");
  return copy;
}

std::string ExportDeliveryResult::title() const {
  return kind == ExportDeliveryKind::externalAPI ? "Export Delivered" : "Export Complete";
}

std::string ExportDeliveryResult::statusText() const {
  if (kind == ExportDeliveryKind::localFolder) return filename;
  std::string text = statusCode ? "HTTP " + std::to_string(*statusCode) : "Delivered";
  if (responseIdentifier && !responseIdentifier->empty())
    text += " \u00b7 " + *responseIdentifier;
  return text;
}

// --- JSON -----------------------------------------------------------------

void to_json(nlohmann::json& json, const ExternalAPIHeaderField& value) {
  json = {{"id", value.id}, {"name", value.name}, {"value", value.value},
          {"isEnabled", value.isEnabled}};
}
void from_json(const nlohmann::json& json, ExternalAPIHeaderField& value) {
  value.id = json.at("id").get<std::string>();
  value.name = json.at("name").get<std::string>();
  value.value = json.at("value").get<std::string>();
  value.isEnabled = json.at("isEnabled").get<bool>();
}

void to_json(nlohmann::json& json, const ExternalAPIExportDestination& value) {
  json = {{"endpointURLString", value.endpointURLString},
          {"method", rawValue(value.method)},
          {"authMode", rawValue(value.authMode)},
          {"apiKeyHeaderName", value.apiKeyHeaderName},
          {"bodyMode", rawValue(value.bodyMode)},
          {"customHeaders", value.customHeaders},
          {"timeoutSeconds", value.timeoutSeconds},
          {"retryCount", value.retryCount},
          {"allowInsecureHTTP", value.allowInsecureHTTP},
          {"credentialID", value.credentialID}};
}
void from_json(const nlohmann::json& json, ExternalAPIExportDestination& value) {
  ExternalAPIExportDestination out;
  out.endpointURLString = json.at("endpointURLString").get<std::string>();
  out.method = enumFromRaw<ExternalAPIHTTPMethod>(kMethodRaw, json.at("method"), "ExternalAPIHTTPMethod");
  out.authMode = enumFromRaw<ExternalAPIAuthMode>(kAuthRaw, json.at("authMode"), "ExternalAPIAuthMode");
  out.apiKeyHeaderName = json.at("apiKeyHeaderName").get<std::string>();
  out.bodyMode = enumFromRaw<ExternalAPIBodyMode>(kBodyRaw, json.at("bodyMode"), "ExternalAPIBodyMode");
  out.customHeaders = json.at("customHeaders").get<std::vector<ExternalAPIHeaderField>>();
  if (!json.at("timeoutSeconds").is_number()) throw std::invalid_argument("timeoutSeconds");
  out.timeoutSeconds = json.at("timeoutSeconds").get<double>();
  if (!json.at("retryCount").is_number_integer()) throw std::invalid_argument("retryCount");
  out.retryCount = json.at("retryCount").get<std::int64_t>();
  out.allowInsecureHTTP = json.at("allowInsecureHTTP").get<bool>();
  out.credentialID = json.at("credentialID").get<std::string>();
  value = std::move(out);
}

void to_json(nlohmann::json& json, const ExportDeliveryDestination& value) {
  if (const auto* folder = std::get_if<ExportDeliveryDestination::LocalFolder>(&value.value)) {
    auto payload = nlohmann::json::object();
    if (folder->path) payload["path"] = *folder->path;
    json = {{"localFolder", payload}};
  } else {
    json = {{"externalAPI", {{"_0", std::get<ExternalAPIExportDestination>(value.value)}}}};
  }
}
void from_json(const nlohmann::json& json, ExportDeliveryDestination& value) {
  const bool hasFolder = json.is_object() && json.contains("localFolder");
  const bool hasAPI = json.is_object() && json.contains("externalAPI");
  if (hasFolder == hasAPI) throw std::invalid_argument("Invalid number of keys found, expected one.");
  if (hasFolder) {
    const auto& payload = json.at("localFolder");
    std::optional<std::string> path;
    if (payload.contains("path") && !payload.at("path").is_null())
      path = payload.at("path").get<std::string>();
    value = ExportDeliveryDestination::localFolder(std::move(path));
  } else {
    value = ExportDeliveryDestination::externalAPI(
        json.at("externalAPI").at("_0").get<ExternalAPIExportDestination>());
  }
}

}  // namespace kelvra
