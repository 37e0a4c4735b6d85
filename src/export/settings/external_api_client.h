#pragma once

// Delivers one rendered export file to the user's HTTP endpoint. Request
// building, retries and answer reading live here; the bytes travel through
// an injected transport (Qt Network in the application, a fake in tests).

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/settings/external_api_destination.h"
#include "export_engine/planned_export_file.h"

namespace kelvra {

struct ExternalAPIRequest {
  EndpointURL url;
  std::string method;
  double timeoutSeconds = 30;
  std::vector<std::pair<std::string, std::string>> headers;  // in setting order
  std::string body;
  // Set when an Authorization or API-key header was added: the transport
  // must then follow no redirect at all.
  bool carriesCredential = false;

  std::optional<std::string> header(const std::string& name) const;
  // Replaces any earlier value of the same name (compared without case).
  void setHeader(const std::string& name, const std::string& value);
};

struct HTTPExchangeResult {
  int statusCode = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// A failed transfer. Cancelled transfers are never retried.
class HTTPTransportError : public std::runtime_error {
 public:
  HTTPTransportError(const std::string& description, bool cancelled)
      : std::runtime_error(description), m_cancelled(cancelled) {}
  bool cancelled() const { return m_cancelled; }

 private:
  bool m_cancelled;
};

class ExternalAPIHTTPTransporting {
 public:
  virtual ~ExternalAPIHTTPTransporting() = default;
  // Blocks until an answer or a failure; throws HTTPTransportError.
  virtual HTTPExchangeResult perform(const ExternalAPIRequest& request) = 0;
};

class ExternalAPIExportSending {
 public:
  virtual ~ExternalAPIExportSending() = default;
  // Throws ExternalAPIExportError.
  virtual ExternalAPIExportResponse send(const ExportKit::PlannedExportFile& file,
                                         const ExternalAPIExportDestination& destination,
                                         const std::optional<std::string>& secret, bool isTest) = 0;
};

class URLSessionExternalAPIExportClient final : public ExternalAPIExportSending {
 public:
  // Waits between attempts; may throw to abandon the send (cancellation).
  using Sleeper = std::function<void(std::chrono::duration<double>)>;

  URLSessionExternalAPIExportClient(ExternalAPIHTTPTransporting& session, Sleeper sleeper);

  ExternalAPIExportResponse send(const ExportKit::PlannedExportFile& file,
                                 const ExternalAPIExportDestination& destination,
                                 const std::optional<std::string>& secret, bool isTest) override;

  static ExternalAPIRequest makeRequest(const ExportKit::PlannedExportFile& file,
                                        const ExternalAPIExportDestination& destination,
                                        const std::optional<std::string>& secret, bool isTest);
  static nlohmann::json makeEnvelope(const ExportKit::PlannedExportFile& file, bool isTest);
  static std::string idempotencyKey(const ExportKit::PlannedExportFile& file, bool isTest);
  static bool isValidHeaderName(const std::string& name);
  static std::map<std::string, std::string> responseHeaders(const HTTPExchangeResult& answer);
  static std::optional<std::string> responseIdentifier(
      const std::map<std::string, std::string>& headers);
  static std::optional<std::string> bodyPreview(const std::string& body);
  // Seconds to wait before attempt `attempt + 1`.
  static double retryDelay(int attempt, const HTTPExchangeResult* answer);
  static bool isRetriedStatus(int status);

 private:
  ExternalAPIHTTPTransporting& m_session;
  Sleeper m_sleeper;
};

}  // namespace kelvra
