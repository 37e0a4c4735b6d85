#pragma once

// Delivers one rendered export file to the user's HTTP endpoint. Request
// building, retries and answer reading live here; the bytes travel through
// an injected transport (Qt Network in the application, a fake in tests).

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <stop_token>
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

// A failed transfer. `cancelled` when the caller's stop ended it; such a
// transfer is never retried.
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
  // Blocks until an answer or a failure; throws HTTPTransportError. A stop
  // of `stop` ends the transfer at once (cancelled). Sends the request once
  // and follows no redirect.
  virtual HTTPExchangeResult perform(const ExternalAPIRequest& request, std::stop_token stop) = 0;
};

// The send was stopped (the run was cancelled, or the application quits)
// during a transfer or a wait between attempts. Never retried; nothing of
// it is recorded as a failure.
class ExternalAPIExportCancelled : public std::runtime_error {
 public:
  ExternalAPIExportCancelled() : std::runtime_error("The delivery was cancelled.") {}
};

class ExternalAPIExportSending {
 public:
  virtual ~ExternalAPIExportSending() = default;
  // Throws ExternalAPIExportError, or ExternalAPIExportCancelled once `stop`
  // is requested.
  virtual ExternalAPIExportResponse send(const ExportKit::PlannedExportFile& file,
                                         const ExternalAPIExportDestination& destination,
                                         const std::optional<std::string>& secret, bool isTest,
                                         std::stop_token stop = {}) = 0;
};

// Every text it produces (a failure's detail and response preview, a
// success's body preview) has the destination's secret values masked: the
// secret, the endpoint's query and its values.
class URLSessionExternalAPIExportClient final : public ExternalAPIExportSending {
 public:
  // Waits between attempts; returns early when `stop` is requested.
  using Sleeper = std::function<void(std::chrono::duration<double>, std::stop_token stop)>;

  // `lifetime` stops every send of this client (the application quits).
  explicit URLSessionExternalAPIExportClient(ExternalAPIHTTPTransporting& session,
                                             Sleeper sleeper = interruptibleSleep,
                                             std::stop_token lifetime = {});

  ExternalAPIExportResponse send(const ExportKit::PlannedExportFile& file,
                                 const ExternalAPIExportDestination& destination,
                                 const std::optional<std::string>& secret, bool isTest,
                                 std::stop_token stop = {}) override;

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
  // 408, 425, 429 and 500...599.
  static bool isRetriedStatus(int status);
  // `text` with the secret and the URL's query and query values replaced
  // by "***".
  static std::string maskedSecrets(std::string text, const EndpointURL& url,
                                   const std::optional<std::string>& secret);
  // Sleeps on a condition variable that a stop wakes at once.
  static void interruptibleSleep(std::chrono::duration<double> wait, std::stop_token stop);

 private:
  ExternalAPIHTTPTransporting& m_session;
  Sleeper m_sleeper;
  std::stop_token m_lifetime;
};

}  // namespace kelvra
