#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "export_automation/automation_schedule.h"

namespace kelvra::ExportAutomationKit {

struct RemoteScheduleDeviceRegistrationPayload {
  std::string userId;
  std::string platform;
  std::string apnsToken;  // the device's push token
  std::string bundleId;
  std::optional<std::string> appVersion;
  std::optional<std::string> appBuild;
  bool operator==(const RemoteScheduleDeviceRegistrationPayload&) const = default;
};
void to_json(nlohmann::json& json, const RemoteScheduleDeviceRegistrationPayload& value);
void from_json(const nlohmann::json& json, RemoteScheduleDeviceRegistrationPayload& value);

struct RemoteSchedulePayload {
  bool isEnabled = false;
  AutomationScheduleFrequency frequency = AutomationScheduleFrequency::daily;
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  std::optional<std::int64_t> weekday;

  // The weekday reaches the worker only for a weekly schedule.
  static RemoteSchedulePayload fromSchedule(const AutomationSchedule& schedule);
  bool operator==(const RemoteSchedulePayload&) const = default;
};
void to_json(nlohmann::json& json, const RemoteSchedulePayload& value);
void from_json(const nlohmann::json& json, RemoteSchedulePayload& value);

struct RemoteScheduleUpsertPayload {
  std::string userId;
  std::string timezone;
  RemoteSchedulePayload schedule;
  std::optional<std::string> platform;
  std::optional<std::string> bundleId;
  std::optional<std::string> appVersion;
  std::optional<std::string> appBuild;
  bool operator==(const RemoteScheduleUpsertPayload&) const = default;
};
void to_json(nlohmann::json& json, const RemoteScheduleUpsertPayload& value);
void from_json(const nlohmann::json& json, RemoteScheduleUpsertPayload& value);

// The silent push the worker sends at fire time.
struct RemoteScheduledExportAPNsPayload {
  struct APS {
    std::int64_t contentAvailable = 0;
    bool operator==(const APS&) const = default;
  };
  APS aps;
  std::string type;
  std::optional<std::string> scheduledFireDate;
  bool operator==(const RemoteScheduledExportAPNsPayload&) const = default;
};
void to_json(nlohmann::json& json, const RemoteScheduledExportAPNsPayload::APS& value);
void from_json(const nlohmann::json& json, RemoteScheduledExportAPNsPayload::APS& value);
void to_json(nlohmann::json& json, const RemoteScheduledExportAPNsPayload& value);
void from_json(const nlohmann::json& json, RemoteScheduledExportAPNsPayload& value);

namespace RemoteScheduleWorkerContract {
inline constexpr const char* registerDevicePath = "/devices/register";
inline constexpr const char* upsertSchedulePath = "/schedules/upsert";
inline constexpr const char* scheduledExportPayloadType = "scheduled-export";
inline constexpr const char* apnsPushType = "background";
inline constexpr const char* apnsPriority = "5";
}  // namespace RemoteScheduleWorkerContract

struct HTTPRequest {
  std::string url;
  std::string method;
  std::map<std::string, std::string> headers;
  std::string body;
  std::chrono::seconds timeout{60};
  bool operator==(const HTTPRequest&) const = default;
};

struct HTTPResponse {
  int statusCode = 0;
  std::string body;
};

// A transport failure (no network, time-out, host not found, a transfer
// cancelled through the caller's stop): the URL-loading errors.
class HTTPTransportError : public std::runtime_error {
 public:
  explicit HTTPTransportError(const std::string& message, bool cancelled = false)
      : std::runtime_error(message), m_cancelled(cancelled) {}
  // The caller's stop ended the transfer.
  bool cancelled() const { return m_cancelled; }

 private:
  bool m_cancelled;
};

// The HTTP seam (the host binds it to Qt Network). Returns nothing when the
// reply is not an HTTP response; throws HTTPTransportError on transport
// failures. A stop of `stop` ends a transfer in flight at once. Follows no
// redirect and puts the request on the wire once per call. Network calls go
// nowhere else.
class HTTPTransporting {
 public:
  virtual ~HTTPTransporting() = default;
  virtual std::optional<HTTPResponse> send(const HTTPRequest& request, std::stop_token stop = {}) = 0;
};

// The worker's base address is not one the device token may travel to.
class RemoteScheduleConfigurationError : public std::invalid_argument {
 public:
  explicit RemoteScheduleConfigurationError(const std::string& message) : std::invalid_argument(message) {}
};

class RemoteScheduleClientError : public std::runtime_error {
 public:
  enum class Kind { unsuccessfulStatusCode, invalidHTTPResponse };
  static RemoteScheduleClientError unsuccessfulStatusCode(int code);
  static RemoteScheduleClientError invalidHTTPResponse();
  Kind kind() const { return m_kind; }
  int statusCode() const { return m_statusCode; }
  bool operator==(const RemoteScheduleClientError& other) const {
    return m_kind == other.m_kind && m_statusCode == other.m_statusCode;
  }

 private:
  RemoteScheduleClientError(Kind kind, int code, const std::string& what)
      : std::runtime_error(what), m_kind(kind), m_statusCode(code) {}
  Kind m_kind;
  int m_statusCode;
};

// The caller's stop was requested while the client waited between attempts.
class RemoteScheduleCancelled : public std::runtime_error {
 public:
  RemoteScheduleCancelled() : std::runtime_error("The remote schedule request was cancelled.") {}
};

struct RemoteScheduleRetryPolicy {
  std::int64_t maxAttempts = 1;
  std::uint64_t retryDelayNanoseconds = 0;

  RemoteScheduleRetryPolicy(std::int64_t attempts, std::uint64_t delayNanoseconds)
      : maxAttempts(attempts < 1 ? 1 : attempts), retryDelayNanoseconds(delayNanoseconds) {}
  // Transport failures, 429 and 5xx.
  static bool isRetryable(const std::exception_ptr& error);
  bool operator==(const RemoteScheduleRetryPolicy&) const = default;
};

class RemoteScheduleClient {
 public:
  virtual ~RemoteScheduleClient() = default;
  virtual void registerDevice(const RemoteScheduleDeviceRegistrationPayload& payload,
                              std::stop_token stop = {}) = 0;
  virtual void upsertSchedule(const RemoteScheduleUpsertPayload& payload,
                              std::stop_token stop = {}) = 0;
};

// Sends the worker's two requests through the host's HTTP transport with a
// bounded, fixed-delay retry. Synchronous: run it off the main thread.
//
// The device token and schedule go only to an https address, or to plain
// http on this machine (127.0.0.0/8, ::1, localhost). A credential given by
// the creator travels as "Authorization: Bearer <credential>"; the transport
// follows no redirect, so it never reaches another host.
class HTTPTransportRemoteScheduleClient final : public RemoteScheduleClient {
 public:
  // Waits between attempts; throws RemoteScheduleCancelled when stopped.
  using Sleeper = std::function<void(std::chrono::nanoseconds, std::stop_token)>;

  // Throws RemoteScheduleConfigurationError for a base address that is not
  // https (or loopback http), has user information, a query or a fragment.
  HTTPTransportRemoteScheduleClient(std::string baseURL,
                                    std::shared_ptr<HTTPTransporting> transport,
                                    RemoteScheduleRetryPolicy retryPolicy,
                                    std::optional<std::string> credential = std::nullopt,
                                    Sleeper sleeper = defaultSleeper());

  void registerDevice(const RemoteScheduleDeviceRegistrationPayload& payload,
                      std::stop_token stop = {}) override;
  void upsertSchedule(const RemoteScheduleUpsertPayload& payload,
                      std::stop_token stop = {}) override;
  void send(const std::string& path, const std::function<nlohmann::json()>& encode,
            std::stop_token stop);

  static Sleeper defaultSleeper();
  RemoteScheduleRetryPolicy retryPolicy;

 private:
  std::string m_baseURL;
  std::shared_ptr<HTTPTransporting> m_transport;
  std::optional<std::string> m_credential;
  Sleeper m_sleeper;
};

}  // namespace kelvra::ExportAutomationKit
