#pragma once

// Where an export is delivered, how the HTTP endpoint is called, the error
// of the whole HTTP delivery path and the records of a delivery.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/settings/export_sections.h"

namespace kelvra {

enum class ExportDeliveryKind { localFolder, externalAPI };
enum class ExternalAPIHTTPMethod { post, put, patch };
enum class ExternalAPIAuthMode { none, bearerToken, apiKeyHeader };
enum class ExternalAPIBodyMode { jsonEnvelope, rawContent };

std::string rawValue(ExportDeliveryKind value);
std::string rawValue(ExternalAPIHTTPMethod value);
std::string rawValue(ExternalAPIAuthMode value);
std::string rawValue(ExternalAPIBodyMode value);
std::string displayName(ExportDeliveryKind value);
std::string displayName(ExternalAPIAuthMode value);
std::string displayName(ExternalAPIBodyMode value);

struct ExternalAPIHeaderField {
  std::string id;
  std::string name;
  std::string value;
  bool isEnabled = true;
  bool operator==(const ExternalAPIHeaderField&) const = default;
};

// Thrown by every step of the external-API path.
class ExternalAPIExportError : public std::exception {
 public:
  enum class Kind {
    invalidConfiguration,
    invalidEndpoint,
    insecureEndpoint,
    missingCredential,
    invalidHeader,
    requestFailed,
    transport,
    keychain,
  };

  static ExternalAPIExportError invalidConfiguration(std::string message);
  static ExternalAPIExportError invalidEndpoint(std::string detail);
  static ExternalAPIExportError insecureEndpoint(std::string url);
  static ExternalAPIExportError missingCredential(ExternalAPIAuthMode mode);
  static ExternalAPIExportError invalidHeader(std::string detail);
  static ExternalAPIExportError requestFailed(int statusCode,
                                              std::optional<std::string> responsePreview);
  static ExternalAPIExportError transport(std::string detail);
  static ExternalAPIExportError keychain(std::string message);

  Kind kind() const { return m_kind; }
  // Message, detail or URL of the case.
  const std::string& text() const { return m_text; }
  ExternalAPIAuthMode authMode() const { return m_mode; }
  int statusCode() const { return m_status; }
  const std::optional<std::string>& responsePreview() const { return m_preview; }

  std::string description() const;
  std::optional<std::string> recoverySuggestion() const;
  const char* what() const noexcept override { return m_description.c_str(); }

  bool operator==(const ExternalAPIExportError& other) const {
    return m_kind == other.m_kind && m_text == other.m_text && m_mode == other.m_mode &&
           m_status == other.m_status && m_preview == other.m_preview;
  }

 private:
  ExternalAPIExportError(Kind kind, std::string text);
  Kind m_kind;
  std::string m_text;
  ExternalAPIAuthMode m_mode = ExternalAPIAuthMode::none;
  int m_status = 0;
  std::optional<std::string> m_preview;
  std::string m_description;
};

// The parts of an endpoint URL the client needs; parsed, never rebuilt.
struct EndpointURL {
  std::string text;    // the trimmed text as typed
  std::string scheme;  // lower-cased
  std::string host;    // lower-cased
  std::optional<int> port;
  std::string pathAndQuery;  // "/" when empty
  bool operator==(const EndpointURL&) const = default;
};

// Shown and logged forms of a URL hide the query, which often carries keys.
std::string maskedURL(const std::string& url);
bool isLoopbackHost(const std::string& host);

struct ExternalAPIExportDestination {
  std::string endpointURLString;
  ExternalAPIHTTPMethod method = ExternalAPIHTTPMethod::post;
  ExternalAPIAuthMode authMode = ExternalAPIAuthMode::none;
  std::string apiKeyHeaderName = "X-API-Key";
  ExternalAPIBodyMode bodyMode = ExternalAPIBodyMode::jsonEnvelope;
  std::vector<ExternalAPIHeaderField> customHeaders;
  double timeoutSeconds = 30;
  std::int64_t retryCount = 2;
  bool allowInsecureHTTP = false;
  std::string credentialID;

  // A new destination as the editor starts it, with a fresh credential id.
  static ExternalAPIExportDestination makeNew();

  // Throws invalidEndpoint or insecureEndpoint.
  EndpointURL validatedEndpointURL() const;
  // A trimmed copy; throws invalidEndpoint, insecureEndpoint or invalidConfiguration.
  ExternalAPIExportDestination validate() const;

  bool operator==(const ExternalAPIExportDestination&) const = default;
};

struct ExportDeliveryDestination {
  struct LocalFolder {
    std::optional<std::string> path;
    bool operator==(const LocalFolder&) const = default;
  };
  std::variant<LocalFolder, ExternalAPIExportDestination> value;

  static ExportDeliveryDestination localFolder(std::optional<std::string> path) {
    return {LocalFolder{std::move(path)}};
  }
  static ExportDeliveryDestination externalAPI(ExternalAPIExportDestination destination) {
    return {std::move(destination)};
  }
  ExportDeliveryKind kind() const {
    return value.index() == 0 ? ExportDeliveryKind::localFolder : ExportDeliveryKind::externalAPI;
  }
  bool operator==(const ExportDeliveryDestination&) const = default;
};

struct ExternalAPIExportResponse {
  int statusCode = 0;
  std::int64_t bytesSent = 0;
  std::optional<std::string> responseIdentifier;
  std::optional<std::string> bodyPreview;
  std::map<std::string, std::string> headers;
  bool operator==(const ExternalAPIExportResponse&) const = default;
};

struct ExportDeliveryResult {
  ExportDeliveryKind kind = ExportDeliveryKind::localFolder;
  std::string filename;
  ExportFormat format = ExportFormat::csv;
  std::int64_t bytesDelivered = 0;
  std::optional<std::string> localURL;
  std::optional<std::string> endpointURL;
  std::optional<int> statusCode;
  std::optional<std::string> responseIdentifier;
  std::optional<std::string> responseBodyPreview;

  std::string title() const;
  std::string statusText() const;
  bool operator==(const ExportDeliveryResult&) const = default;
};

std::string trimmedWhitespace(const std::string& text);

void to_json(nlohmann::json& json, const ExternalAPIHeaderField& value);
void from_json(const nlohmann::json& json, ExternalAPIHeaderField& value);
void to_json(nlohmann::json& json, const ExternalAPIExportDestination& value);
void from_json(const nlohmann::json& json, ExternalAPIExportDestination& value);
void to_json(nlohmann::json& json, const ExportDeliveryDestination& value);
void from_json(const nlohmann::json& json, ExportDeliveryDestination& value);

}  // namespace kelvra
