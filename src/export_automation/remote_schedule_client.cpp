#include "export_automation/remote_schedule_client.h"

#include <cctype>
#include <condition_variable>
#include <mutex>

namespace kelvra::ExportAutomationKit {

void to_json(nlohmann::json& json, const RemoteScheduleDeviceRegistrationPayload& value) {
  json = nlohmann::json{{"userId", value.userId},
                        {"platform", value.platform},
                        {"apnsToken", value.apnsToken},
                        {"bundleId", value.bundleId}};
  internal::putOptional(json, "appVersion", value.appVersion);
  internal::putOptional(json, "appBuild", value.appBuild);
}

void from_json(const nlohmann::json& json, RemoteScheduleDeviceRegistrationPayload& value) {
  json.at("userId").get_to(value.userId);
  json.at("platform").get_to(value.platform);
  json.at("apnsToken").get_to(value.apnsToken);
  json.at("bundleId").get_to(value.bundleId);
  internal::getOptional(json, "appVersion", value.appVersion);
  internal::getOptional(json, "appBuild", value.appBuild);
}

RemoteSchedulePayload RemoteSchedulePayload::fromSchedule(const AutomationSchedule& schedule) {
  return {schedule.isEnabled, schedule.frequency, schedule.preferredHour, schedule.preferredMinute,
          schedule.frequency == AutomationScheduleFrequency::weekly
              ? std::optional(schedule.weekday)
              : std::nullopt};
}

void to_json(nlohmann::json& json, const RemoteSchedulePayload& value) {
  json = nlohmann::json{{"isEnabled", value.isEnabled},
                        {"frequency", value.frequency},
                        {"hour", value.hour},
                        {"minute", value.minute}};
  internal::putOptional(json, "weekday", value.weekday);
}

void from_json(const nlohmann::json& json, RemoteSchedulePayload& value) {
  json.at("isEnabled").get_to(value.isEnabled);
  json.at("frequency").get_to(value.frequency);
  json.at("hour").get_to(value.hour);
  json.at("minute").get_to(value.minute);
  internal::getOptional(json, "weekday", value.weekday);
}

void to_json(nlohmann::json& json, const RemoteScheduleUpsertPayload& value) {
  json = nlohmann::json{
      {"userId", value.userId}, {"timezone", value.timezone}, {"schedule", value.schedule}};
  internal::putOptional(json, "platform", value.platform);
  internal::putOptional(json, "bundleId", value.bundleId);
  internal::putOptional(json, "appVersion", value.appVersion);
  internal::putOptional(json, "appBuild", value.appBuild);
}

void from_json(const nlohmann::json& json, RemoteScheduleUpsertPayload& value) {
  json.at("userId").get_to(value.userId);
  json.at("timezone").get_to(value.timezone);
  json.at("schedule").get_to(value.schedule);
  internal::getOptional(json, "platform", value.platform);
  internal::getOptional(json, "bundleId", value.bundleId);
  internal::getOptional(json, "appVersion", value.appVersion);
  internal::getOptional(json, "appBuild", value.appBuild);
}

void to_json(nlohmann::json& json, const RemoteScheduledExportAPNsPayload::APS& value) {
  json = nlohmann::json{{"content-available", value.contentAvailable}};
}

void from_json(const nlohmann::json& json, RemoteScheduledExportAPNsPayload::APS& value) {
  json.at("content-available").get_to(value.contentAvailable);
}

void to_json(nlohmann::json& json, const RemoteScheduledExportAPNsPayload& value) {
  json = nlohmann::json{{"aps", value.aps}, {"type", value.type}};
  internal::putOptional(json, "scheduledFireDate", value.scheduledFireDate);
}

void from_json(const nlohmann::json& json, RemoteScheduledExportAPNsPayload& value) {
  json.at("aps").get_to(value.aps);
  json.at("type").get_to(value.type);
  internal::getOptional(json, "scheduledFireDate", value.scheduledFireDate);
}

RemoteScheduleClientError RemoteScheduleClientError::unsuccessfulStatusCode(int code) {
  return {Kind::unsuccessfulStatusCode, code,
          "The remote schedule service answered with status " + std::to_string(code)};
}

RemoteScheduleClientError RemoteScheduleClientError::invalidHTTPResponse() {
  return {Kind::invalidHTTPResponse, 0,
          "The remote schedule service did not answer with an HTTP response"};
}

bool RemoteScheduleRetryPolicy::isRetryable(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HTTPTransportError&) {
    return true;
  } catch (const RemoteScheduleClientError& e) {
    const int code = e.statusCode();
    return e.kind() == RemoteScheduleClientError::Kind::unsuccessfulStatusCode &&
           (code == 429 || (code >= 500 && code <= 599));
  } catch (...) {
    return false;
  }
}

namespace {

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 as a dotted quad.
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return dots == 3;
}

// The base address without trailing slashes, once it is one the device
// token may go to.
std::string validatedBaseURL(const std::string& text) {
  const auto fail = [](const std::string& why) {
    throw RemoteScheduleConfigurationError("The remote schedule address " + why + ".");
  };
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) fail("contains a space or a control character");
  const auto schemeEnd = text.find("://");
  if (schemeEnd == std::string::npos) fail("is not an absolute URL");
  const std::string scheme = lowered(text.substr(0, schemeEnd));
  const auto authorityStart = schemeEnd + 3;
  const auto authorityEnd = text.find_first_of("/?#", authorityStart);
  const std::string authority = lowered(text.substr(authorityStart, authorityEnd - authorityStart));
  if (text.find_first_of("?#") != std::string::npos) fail("must not have a query or a fragment");
  if (authority.find('@') != std::string::npos) fail("must not carry user information");
  std::string host = authority;
  if (!host.empty() && host.front() == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else if (const auto colon = host.rfind(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  if (host.empty()) fail("has no host");
  if (scheme != "https" && !(scheme == "http" && isLoopbackHost(host)))
    fail("must use https (plain http only to this machine)");
  std::string base = text;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

HTTPTransportRemoteScheduleClient::HTTPTransportRemoteScheduleClient(
    std::string baseURL, std::shared_ptr<HTTPTransporting> transport,
    RemoteScheduleRetryPolicy policy, std::optional<std::string> credential, Sleeper sleeper)
    : retryPolicy(policy),
      m_baseURL(validatedBaseURL(baseURL)),
      m_transport(std::move(transport)),
      m_credential(std::move(credential)),
      m_sleeper(std::move(sleeper)) {
  if (m_credential && m_credential->find_first_of("\r\n") != std::string::npos)
    throw RemoteScheduleConfigurationError("The remote schedule credential contains a line break.");
}

HTTPTransportRemoteScheduleClient::Sleeper HTTPTransportRemoteScheduleClient::defaultSleeper() {
  return [](std::chrono::nanoseconds delay, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, delay, [] { return false; });
    if (stop.stop_requested()) throw RemoteScheduleCancelled();
  };
}

void HTTPTransportRemoteScheduleClient::registerDevice(
    const RemoteScheduleDeviceRegistrationPayload& payload, std::stop_token stop) {
  send(
      RemoteScheduleWorkerContract::registerDevicePath, [&] { return nlohmann::json(payload); },
      stop);
}

void HTTPTransportRemoteScheduleClient::upsertSchedule(const RemoteScheduleUpsertPayload& payload,
                                                       std::stop_token stop) {
  send(
      RemoteScheduleWorkerContract::upsertSchedulePath, [&] { return nlohmann::json(payload); },
      stop);
}

void HTTPTransportRemoteScheduleClient::send(const std::string& path,
                                             const std::function<nlohmann::json()>& encode,
                                             std::stop_token stop) {
  const std::string url = m_baseURL + path;
  // A maxAttempts lowered below 1 after construction still makes one attempt.
  const std::int64_t attempts = retryPolicy.maxAttempts < 1 ? 1 : retryPolicy.maxAttempts;
  for (std::int64_t attempt = 1;; ++attempt) {
    std::exception_ptr error;
    try {
      HTTPRequest request{url,
                          "POST",
                          {{"Content-Type", "application/json"}},
                          encode().dump(),
                          std::chrono::seconds(60)};
      if (m_credential) request.headers["Authorization"] = "Bearer " + *m_credential;
      const auto response = m_transport->send(request, stop);
      if (!response) throw RemoteScheduleClientError::invalidHTTPResponse();
      if (response->statusCode >= 200 && response->statusCode <= 299) return;
      throw RemoteScheduleClientError::unsuccessfulStatusCode(response->statusCode);
    } catch (...) {
      error = std::current_exception();
    }
    if (attempt >= attempts || !RemoteScheduleRetryPolicy::isRetryable(error))
      std::rethrow_exception(error);
    m_sleeper(std::chrono::nanoseconds(retryPolicy.retryDelayNanoseconds), stop);
  }
}

}  // namespace kelvra::ExportAutomationKit
