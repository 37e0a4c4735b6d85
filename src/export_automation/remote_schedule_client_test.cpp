#include "export_automation/remote_schedule_client.h"

#include <gtest/gtest.h>

#include <deque>

namespace kelvra::ExportAutomationKit {
namespace {

using nlohmann::json;

// Scripted replies: a status code, -1 for a non-HTTP reply, -2 for a transport failure.
struct FakeTransport final : HTTPTransporting {
  std::deque<int> replies;
  std::vector<HTTPRequest> requests;
  std::optional<HTTPResponse> send(const HTTPRequest& request, std::stop_token) override {
    requests.push_back(request);
    const int reply = replies.empty() ? 200 : replies.front();
    if (!replies.empty()) replies.pop_front();
    if (reply == -1) return std::nullopt;
    if (reply == -2) throw HTTPTransportError("The network connection was lost.");
    return HTTPResponse{reply, "ignored"};
  }
};

struct Fixture {
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  std::vector<std::chrono::nanoseconds> sleeps;
  HTTPTransportRemoteScheduleClient client{
      "https://worker.example/api/", transport, RemoteScheduleRetryPolicy(3, 250), std::nullopt,
      [this](std::chrono::nanoseconds delay, std::stop_token stop) {
        if (stop.stop_requested()) throw RemoteScheduleCancelled();
        sleeps.push_back(delay);
      }};
  RemoteScheduleDeviceRegistrationPayload device{"user",       "linux",      "token",
                                                 "org.kelvra", std::nullopt, std::nullopt};
};

int statusOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RemoteScheduleClientError& e) {
    return e.kind() == RemoteScheduleClientError::Kind::invalidHTTPResponse ? -1 : e.statusCode();
  }
  return 0;
}

TEST(RemoteScheduleClientTest, RequestShapeAndBody) {
  Fixture f;
  f.client.registerDevice(f.device);
  ASSERT_EQ(f.transport->requests.size(), 1u);
  const auto& request = f.transport->requests[0];
  EXPECT_EQ(request.url, "https://worker.example/api/devices/register");
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.headers.at("Content-Type"), "application/json");
  EXPECT_EQ(request.timeout, std::chrono::seconds(60));
  EXPECT_FALSE(request.headers.contains("Authorization"));
  EXPECT_EQ(
      json::parse(request.body),
      json::parse(
          R"({"userId":"user","platform":"linux","apnsToken":"token","bundleId":"org.kelvra"})"));
}

// The device token goes to https, or to plain http on this machine only,
// and a credential rides along as a bearer header.
TEST(RemoteScheduleClientTest, BaseAddressAndCredential) {
  const auto transport = std::make_shared<FakeTransport>();
  const RemoteScheduleRetryPolicy once(1, 0);
  for (const char* refused : {"http://worker.example/api", "ftp://worker.example", "worker.example/api",
                              "https://user:pw@worker.example", "https://worker.example/api?key=1",
                              "http://127.0.0.1.example.com/", "https:///api", "https://worker example/"}) {
    EXPECT_THROW(HTTPTransportRemoteScheduleClient(refused, transport, once), RemoteScheduleConfigurationError)
        << refused;
  }
  for (const char* accepted : {"http://127.0.0.1:8080", "http://localhost/", "http://[::1]:9/x", "HTTPS://W.example"})
    EXPECT_NO_THROW(HTTPTransportRemoteScheduleClient(accepted, transport, once)) << accepted;
  EXPECT_THROW(HTTPTransportRemoteScheduleClient("https://w.example", transport, once, "a\nb"),
               RemoteScheduleConfigurationError);

  HTTPTransportRemoteScheduleClient client("https://w.example/", transport, once, "device-secret");
  client.registerDevice({"user", "linux", "token", "org.kelvra", std::nullopt, std::nullopt});
  EXPECT_EQ(transport->requests.at(0).url, "https://w.example/devices/register");
  EXPECT_EQ(transport->requests.at(0).headers.at("Authorization"), "Bearer device-secret");
}

TEST(RemoteScheduleClientTest, RetriesOnlyRetryableFailures) {
  struct Case {
    std::deque<int> replies;
    int status;  // 0 success, -1 invalid response, -3 transport error
    size_t requests;
  };
  const std::vector<Case> cases{
      {{503, 503, 503}, 503, 3}, {{500, 204}, 0, 2}, {{400}, 400, 1}, {{404}, 404, 1},
      {{429, 299}, 0, 2},        {{300}, 300, 1},    {{-1}, -1, 1},   {{-2, 200}, 0, 2},
      {{-2, -2, -2}, -3, 3},     {{408}, 408, 1},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.transport->replies = c.replies;
    int status = 0;
    try {
      status = statusOf([&] { f.client.registerDevice(f.device); });
    } catch (const HTTPTransportError&) {
      status = -3;
    }
    EXPECT_EQ(status, c.status) << c.replies.front();
    EXPECT_EQ(f.transport->requests.size(), c.requests) << c.replies.front();
    EXPECT_EQ(f.sleeps.size(), c.requests - 1) << c.replies.front();
    for (const auto& sleep : f.sleeps) EXPECT_EQ(sleep.count(), 250);
  }
}

TEST(RemoteScheduleClientTest, PolicyFloorAndCancellation) {
  EXPECT_EQ(RemoteScheduleRetryPolicy(0, 5).maxAttempts, 1);
  EXPECT_EQ(RemoteScheduleRetryPolicy(-3, 5).maxAttempts, 1);
  Fixture f;
  f.client.retryPolicy.maxAttempts = 0;
  f.transport->replies = {503, 503};
  EXPECT_EQ(statusOf([&] { f.client.registerDevice(f.device); }), 503);
  EXPECT_EQ(f.transport->requests.size(), 1u);

  Fixture cancelled;
  std::stop_source stop;
  stop.request_stop();
  cancelled.transport->replies = {503, 503};
  EXPECT_THROW(cancelled.client.registerDevice(cancelled.device, stop.get_token()),
               RemoteScheduleCancelled);
  EXPECT_EQ(cancelled.transport->requests.size(), 1u);

  // The real sleeper wakes at once when stopped.
  std::stop_source stopSoon;
  stopSoon.request_stop();
  EXPECT_THROW(HTTPTransportRemoteScheduleClient::defaultSleeper()(std::chrono::hours(1),
                                                                   stopSoon.get_token()),
               RemoteScheduleCancelled);
}

TEST(RemoteScheduleClientTest, UpsertPayloads) {
  Fixture f;
  const AutomationSchedule daily(true, AutomationScheduleFrequency::daily, 9, 30, 4, 1,
                                 "Europe/Berlin", std::nullopt);
  auto weekly = daily;
  weekly.frequency = AutomationScheduleFrequency::weekly;
  f.client.upsertSchedule({"user", "Europe/Berlin", RemoteSchedulePayload::fromSchedule(daily),
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  f.client.upsertSchedule({"user", "Europe/Berlin", RemoteSchedulePayload::fromSchedule(weekly),
                           std::string("linux"), std::nullopt, std::string("1.0"), std::nullopt});
  const auto first = json::parse(f.transport->requests[0].body);
  EXPECT_EQ(f.transport->requests[0].url, "https://worker.example/api/schedules/upsert");
  EXPECT_EQ(first, json::parse(R"({"userId":"user","timezone":"Europe/Berlin",
      "schedule":{"isEnabled":true,"frequency":"daily","hour":9,"minute":30}})"));
  const auto second = json::parse(f.transport->requests[1].body);
  EXPECT_EQ(second.at("schedule").at("weekday"), 4);
  EXPECT_EQ(second.at("platform"), "linux");
  EXPECT_FALSE(second.contains("bundleId"));
  EXPECT_EQ(second.get<RemoteScheduleUpsertPayload>().appVersion, "1.0");

  const auto push = json::parse(R"({"aps":{"content-available":1},"type":"scheduled-export"})")
                        .get<RemoteScheduledExportAPNsPayload>();
  EXPECT_EQ(push.aps.contentAvailable, 1);
  EXPECT_EQ(push.type, RemoteScheduleWorkerContract::scheduledExportPayloadType);
  EXPECT_FALSE(push.scheduledFireDate);
  EXPECT_ANY_THROW(
      json::parse(R"({"type":"scheduled-export"})").get<RemoteScheduledExportAPNsPayload>());
}

}  // namespace
}  // namespace kelvra::ExportAutomationKit
