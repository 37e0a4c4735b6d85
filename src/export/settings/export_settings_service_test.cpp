#include <QCoreApplication>
#include <QProcess>
#include <QSslConfiguration>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <deque>

#include "export/settings/keychain_credential_store.h"
#include "export/settings/loopback_http_server.h"
#include "export/settings/qt_network_http_transport.h"
#include "export/settings/scheduled_export_runner_service.h"
#include "export/settings/test_secret_service.h"
#include "tests/support/temp_dir.h"

using namespace kelvra;

namespace {

using kelvra::testing::answer;
using kelvra::testing::LoopbackServer;

ExportKit::PlannedExportFile jsonFile() {
  ExportKit::PlannedExportFile file;
  file.id = "run/1";
  file.relativePath = "out/report.json";
  file.content = "{\"a\":1}";
  file.format = ExportKit::ExportFormatDescriptor("json", "JSON", "json", std::nullopt,
                                                   "application/json");
  return file;
}

ExternalAPIExportDestination destinationFor(const LoopbackServer& server) {
  auto d = ExternalAPIExportDestination::makeNew();
  d.endpointURLString = server.url();
  d.allowInsecureHTTP = true;
  return d;
}

struct Harness {
  QtNetworkHTTPTransport transport;
  std::vector<double> waits;
  URLSessionExternalAPIExportClient client{
      transport, [this](std::chrono::duration<double> wait, std::stop_token) { waits.push_back(wait.count()); }};
};

}  // namespace

TEST(ExternalAPIClientOverHTTP, EnvelopeWithBearerAndHeaders) {
  LoopbackServer server;
  server.script = {answer(201, "accepted\n", "x-REQUEST-id: req-9\r\n")};
  Harness h;
  auto d = destinationFor(server);
  d.authMode = ExternalAPIAuthMode::bearerToken;
  d.customHeaders = {{"h", "X-Team", "blue", true}};
  const auto response = h.client.send(jsonFile(), d, "tok en", true);
  EXPECT_EQ(response.statusCode, 201);
  EXPECT_EQ(response.responseIdentifier, "req-9");
  EXPECT_EQ(response.bodyPreview, "accepted");
  ASSERT_EQ(server.seen.size(), 1u);
  const auto& seen = server.seen[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.headers.at("authorization"), "Bearer tok en");
  EXPECT_EQ(seen.headers.at("x-kelvra-format"), "json");
  EXPECT_EQ(seen.headers.at("x-kelvra-test"), "true");
  EXPECT_EQ(seen.headers.at("idempotency-key"), "kelvra-test-run-1");
  EXPECT_EQ(seen.headers.at("x-team"), "blue");
  EXPECT_EQ(seen.headers.at("content-type"), "application/json; charset=utf-8");
  const auto envelope = nlohmann::json::parse(seen.body);
  EXPECT_EQ(envelope["content"], "{\"a\":1}");
  EXPECT_EQ(envelope["filename"], "report.json");
  EXPECT_EQ(envelope["test"], true);
  EXPECT_EQ(response.bytesSent, static_cast<std::int64_t>(seen.body.size()));
}

TEST(ExternalAPIClientOverHTTP, RawBodyWithApiKey) {
  LoopbackServer server;
  server.script = {answer(200)};
  Harness h;
  auto d = destinationFor(server);
  d.method = ExternalAPIHTTPMethod::put;
  d.authMode = ExternalAPIAuthMode::apiKeyHeader;
  d.apiKeyHeaderName = " X-Api-Token ";
  d.bodyMode = ExternalAPIBodyMode::rawContent;
  const auto response = h.client.send(jsonFile(), d, "k-1", false);
  EXPECT_FALSE(response.bodyPreview);
  const auto& seen = server.seen.at(0);
  EXPECT_EQ(seen.method, "PUT");
  EXPECT_EQ(seen.body, "{\"a\":1}");
  EXPECT_EQ(seen.headers.at("x-api-token"), "k-1");
  EXPECT_EQ(seen.headers.at("content-type"), "application/json");
  EXPECT_FALSE(seen.headers.contains("x-kelvra-test"));
}

TEST(ExternalAPIClientOverHTTP, RetriesTimeoutsTooEarlyTooManyAndServerErrors) {
  struct Case {
    std::vector<std::string> answers;
    int retryCount;
    std::size_t expectedRequests;
    std::vector<double> expectedWaits;
    int finalStatus;  // 0: success
  };
  const std::vector<Case> cases{
      {{answer(503, "", "Retry-After: 3\r\n"), answer(200)}, 1, 2, {3}, 0},
      {{answer(503, "", "Retry-After: 60\r\n"), answer(200)}, 1, 2, {10}, 0},
      {{answer(500), answer(502), answer(504), answer(200)}, 5, 4, {1, 2, 4}, 0},
      {{answer(429), answer(429)}, 1, 2, {1}, 429},
      {{answer(404, "not here")}, 5, 1, {}, 404},
      {{answer(408), answer(425), answer(200)}, 5, 3, {1, 2}, 0},
      {{answer(500, "line one\nline two\n  \n"), answer(500, "line one\nline two\n  \n"),
        answer(500, "line one\nline two\n  \n")},
       2, 3, {1, 2}, 500},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    LoopbackServer server;
    server.script.assign(c.answers.begin(), c.answers.end());
    Harness h;
    auto d = destinationFor(server);
    d.retryCount = c.retryCount;
    try {
      h.client.send(jsonFile(), d, std::nullopt, false);
      EXPECT_EQ(c.finalStatus, 0) << "case " << i;
    } catch (const ExternalAPIExportError& e) {
      EXPECT_EQ(e.kind(), ExternalAPIExportError::Kind::requestFailed) << "case " << i;
      EXPECT_EQ(e.statusCode(), c.finalStatus) << "case " << i;
      if (c.finalStatus == 500) {
        EXPECT_EQ(e.responsePreview(), "line one line two");
      }
    }
    EXPECT_EQ(server.seen.size(), c.expectedRequests) << "case " << i;
    EXPECT_EQ(h.waits, c.expectedWaits) << "case " << i;
    std::set<std::string> keys;
    for (const auto& seen : server.seen) keys.insert(seen.headers.at("idempotency-key"));
    EXPECT_EQ(keys.size(), 1u);
  }
}

TEST(ExternalAPIClientOverHTTP, RedirectsAndTransportFailures) {
  LoopbackServer target;
  target.script = {answer(200), answer(200)};
  LoopbackServer server;
  const std::string elsewhere = "Location: " + target.url("/stolen") + "\r\n";
  server.script = {answer(307, "", elsewhere), answer(307, "", elsewhere)};
  Harness h;
  auto d = destinationFor(server);
  d.authMode = ExternalAPIAuthMode::bearerToken;
  for (const std::optional<std::string>& secret : {std::optional<std::string>("tok"), std::optional<std::string>()}) {
    if (!secret) d.authMode = ExternalAPIAuthMode::none;
    try {
      h.client.send(jsonFile(), d, secret, false);
      ADD_FAILURE() << "a cross-origin redirect was followed";
    } catch (const ExternalAPIExportError& e) {
      EXPECT_EQ(e.statusCode(), 307);
    }
  }
  EXPECT_TRUE(target.seen.empty());

  // Nothing listens: retried with exponential waits, then a transport error.
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    closedPort = probe.serverPort();
  }
  auto closed = ExternalAPIExportDestination::makeNew();
  closed.endpointURLString = "http://127.0.0.1:" + std::to_string(closedPort) + "/x";
  closed.allowInsecureHTTP = true;
  closed.retryCount = 2;
  Harness failing;
  try {
    failing.client.send(jsonFile(), closed, std::nullopt, false);
    ADD_FAILURE();
  } catch (const ExternalAPIExportError& e) {
    EXPECT_EQ(e.kind(), ExternalAPIExportError::Kind::transport);
  }
  EXPECT_EQ(failing.waits, (std::vector<double>{1, 2}));
}

// One attempt puts one request on the wire, however the server hangs up:
// before answering, or in the middle of its answer.
TEST(ExternalAPIClientOverHTTP, AConnectionClosedEarlyCostsOneAttemptNotMore) {
  for (const std::string& cut : {std::string(), std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nab"),
                                 std::string("HTTP/1.1 20")}) {
    LoopbackServer server;
    server.script = {cut, cut, cut, cut, cut, cut};
    Harness h;
    auto d = destinationFor(server);
    d.retryCount = 2;
    EXPECT_THROW(h.client.send(jsonFile(), d, std::nullopt, false), ExternalAPIExportError);
    EXPECT_EQ(server.seen.size(), 3u) << "answer cut to " << cut.size() << " bytes";
  }
}

namespace {

// Runs `send` on a worker thread of its own, as the application does,
// while this thread's event loop serves the loopback server.
struct BackgroundSend {
  explicit BackgroundSend(std::function<void()> send)
      : thread(QThread::create([this, send = std::move(send)] {
          try {
            send();
            outcome = "delivered";
          } catch (const ExternalAPIExportCancelled&) {
            outcome = "cancelled";
          } catch (const ExternalAPIExportError& e) {
            outcome = e.description();
          }
          done = true;
        })) {
    thread->start();
  }
  ~BackgroundSend() {
    thread->wait();
    delete thread;
  }
  bool finishes() { return QTest::qWaitFor([this] { return done.load(); }, 10000); }

  std::string outcome;
  std::atomic<bool> done{false};
  QThread* thread;
};

}  // namespace

// A stop ends a send at once, in a transfer that would not end for two
// minutes or in a wait between attempts, and is reported as a cancel.
TEST(ExternalAPIClientOverHTTP, AStopEndsTheTransferOrTheWaitAtOnce) {
  QtNetworkHTTPTransport transport;
  std::stop_source lifetime;
  URLSessionExternalAPIExportClient client(transport, URLSessionExternalAPIExportClient::interruptibleSleep,
                                           lifetime.get_token());
  struct Case {
    std::string firstAnswer;
    bool byLifetime;
  };
  for (const auto& c : {Case{kelvra::testing::kNeverAnswer, false},
                        Case{answer(503, "", "Retry-After: 10\r\n"), false},
                        Case{kelvra::testing::kNeverAnswer, true}}) {
    LoopbackServer server;
    server.script = {c.firstAnswer, answer(200)};
    auto d = destinationFor(server);
    d.timeoutSeconds = 120;
    d.retryCount = 5;
    std::stop_source caller;
    BackgroundSend send([&] { client.send(jsonFile(), d, std::nullopt, false, caller.get_token()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.seen.size() == 1; }, 10000));
    QTest::qWait(50);
    (c.byLifetime ? lifetime : caller).request_stop();
    ASSERT_TRUE(send.finishes());
    EXPECT_EQ(send.outcome, "cancelled");
    EXPECT_EQ(server.seen.size(), 1u);
  }
}

// Whatever a server echoes back, and whatever Qt says about the URL, no
// text that leaves the client holds the secret or the endpoint's query.
TEST(ExternalAPIClientOverHTTP, ErrorTextsNeverCarryTheSecretOrTheQuery) {
  LoopbackServer server;
  server.script = {answer(500, "got Authorization: Bearer tok-123 for /hook?key=abcd1234&x=1\n"),
                   answer(201, "echo tok-123")};
  Harness h;
  auto d = destinationFor(server);
  d.endpointURLString = server.url("/hook?key=abcd1234&x=1");
  d.authMode = ExternalAPIAuthMode::bearerToken;
  d.retryCount = 0;
  try {
    h.client.send(jsonFile(), d, "tok-123", false);
    ADD_FAILURE() << "a 500 answer was taken as delivered";
  } catch (const ExternalAPIExportError& e) {
    EXPECT_EQ(e.responsePreview(), "got Authorization: Bearer *** for /hook?***");
    EXPECT_EQ(e.description().find("tok-123"), std::string::npos);
  }
  EXPECT_EQ(h.client.send(jsonFile(), d, "tok-123", false).bodyPreview, "echo ***");

  auto encoded = ExternalAPIExportDestination::makeNew();
  encoded.endpointURLString = "https://h.example/p?q=abcd%2F1&z=1";
  EXPECT_EQ(URLSessionExternalAPIExportClient::maskedSecrets("a abcd%2F1 b abcd/1 c q=abcd%2F1&z=1",
                                                             encoded.validatedEndpointURL(), std::nullopt),
            "a *** b *** c ***");
}

namespace {

const std::string kTLSFolder = std::string(KELVRA_EXPORT_FIXTURES) + "/loopback-tls";

// Puts the CAs this process trusts back as they were.
struct TrustedCertificates {
  QSslConfiguration original = QSslConfiguration::defaultConfiguration();
  ~TrustedCertificates() { QSslConfiguration::setDefaultConfiguration(original); }
};

}  // namespace

// The remote schedule client on the application's transport: TLS verified,
// the credential as a bearer header, retries counted in requests, and no
// redirect taking the device token elsewhere.
TEST(RemoteScheduleClientOverHTTP, RegistersOverVerifiedTLSWithItsCredential) {
  using namespace ExportAutomationKit;
  TrustedCertificates restore;
  auto transport = std::make_shared<QtNetworkHTTPTransport>();
  const RemoteScheduleDeviceRegistrationPayload device{"user", "linux", "token", "org.kelvra", "1.0", std::nullopt};
  const auto noWait = [](std::chrono::nanoseconds, std::stop_token) {};

  LoopbackServer tls(kTLSFolder);
  tls.script = {answer(204)};
  HTTPTransportRemoteScheduleClient untrusted(tls.url("/api"), transport, RemoteScheduleRetryPolicy(1, 0), "cred");
  EXPECT_THROW(untrusted.registerDevice(device), ExportAutomationKit::HTTPTransportError);
  EXPECT_TRUE(tls.seen.empty());  // nothing left before the certificate was checked

  LoopbackServer::trustTestCertificate(kTLSFolder);
  tls.script = {answer(503), answer(204)};
  HTTPTransportRemoteScheduleClient client(tls.url("/api/"), transport, RemoteScheduleRetryPolicy(3, 1), "cred",
                                           noWait);
  client.registerDevice(device);
  ASSERT_EQ(tls.seen.size(), 2u);
  EXPECT_EQ(tls.seen[1].method, "POST");
  EXPECT_EQ(tls.seen[1].path, "/api/devices/register");
  EXPECT_EQ(tls.seen[1].headers.at("authorization"), "Bearer cred");
  EXPECT_EQ(tls.seen[1].headers.at("content-type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(tls.seen[1].body).at("appVersion"), "1.0");

  LoopbackServer elsewhere;
  LoopbackServer redirecting;
  redirecting.script = {answer(307, "", "Location: " + elsewhere.url("/steal") + "\r\n")};
  HTTPTransportRemoteScheduleClient local(redirecting.url(), transport, RemoteScheduleRetryPolicy(3, 1), "cred",
                                          noWait);
  try {
    local.upsertSchedule({"user", "UTC", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    ADD_FAILURE() << "a redirect was taken as success";
  } catch (const RemoteScheduleClientError& e) {
    EXPECT_EQ(e.statusCode(), 307);
  }
  EXPECT_EQ(redirecting.seen.size(), 1u);
  EXPECT_TRUE(elsewhere.seen.empty());
}

namespace {

class CountingPerformer : public ScheduledExportPerforming {
 public:
  std::atomic<int> runs{0};
  std::vector<ExportDeliveryResult> runExport(const ScheduledExportJob&) override {
    ++runs;
    return {ExportDeliveryResult{}};
  }
};

}  // namespace

TEST(ScheduledExportRunnerService, StartsOnceAndRunsADueScheduleOffTheMainThread) {
  kelvra::testing::TempDir dir;
  ManualClock clock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 2} + std::chrono::hours{10});
  ExportScheduleStore store(dir.path(), clock);
  ExportSchedule schedule;
  schedule.hour = 9;
  schedule.sections.sections = {ExportSection::summary};
  store.setSchedule(schedule);
  ASSERT_TRUE(store.save());
  ScheduledExportRunner runner(store, clock, [] { return ExportSettings{}; }, dir.path());
  CountingPerformer performer;
  ScheduledExportRunnerService service(runner, store, performer);
  QSignalSpy finished(&service, &ScheduledExportRunnerService::runFinished);
  service.start();
  service.start();
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(performer.runs.load(), 1);
  EXPECT_EQ(store.schedule()->lastRunSuccess, true);
  service.tick();  // no longer due
  QCoreApplication::processEvents();
  EXPECT_FALSE(runner.isRunning());
  EXPECT_EQ(performer.runs.load(), 1);
  EXPECT_EQ(service.findChildren<QTimer*>().size(), 1);
}

TEST(ScheduledExportRunnerService, RunNowAnswersWhetherItStartedAndSignalsBothEnds) {
  kelvra::testing::TempDir dir;
  ManualClock clock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 2} + std::chrono::hours{10});
  ExportScheduleStore store(dir.path(), clock);
  ScheduledExportRunner runner(store, clock, [] { return ExportSettings{}; }, dir.path());
  CountingPerformer performer;
  ScheduledExportRunnerService service(runner, store, performer);
  QSignalSpy started(&service, &ScheduledExportRunnerService::runStarted);
  QSignalSpy finished(&service, &ScheduledExportRunnerService::runFinished);
  EXPECT_FALSE(service.runNow());  // no schedule
  EXPECT_EQ(started.count(), 0);

  ExportSchedule schedule;
  schedule.isEnabled = false;  // Run Now ignores the switch
  schedule.sections.sections = {ExportSection::summary};
  store.setSchedule(schedule);
  EXPECT_TRUE(service.runNow());
  EXPECT_TRUE(service.isRunning());
  EXPECT_FALSE(service.runNow());  // one run at a time
  EXPECT_EQ(started.count(), 1);
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_FALSE(service.isRunning());
  EXPECT_EQ(performer.runs.load(), 1);
}

// The real Secret Service: gnome-keyring on this test's private session bus.
TEST(KeychainCredentialStore, SecretServiceRoundTrip) {
  if (const auto reason = ::kelvra::testing::startTestSecretService(); !reason.empty()) GTEST_SKIP() << reason;

  KeychainExternalAPIExportCredentialStore store("com.vantrell.kelvra.export.external-api.test");
  KeychainExternalAPIExportCredentialStore other("another.service");
  try {
    EXPECT_FALSE(store.readSecret("cred-1"));
    store.saveSecret(" first ", "cred-1");
    store.saveSecret(" second ", "cred-1");
    other.saveSecret("other", "cred-1");
    EXPECT_EQ(store.readSecret("cred-1"), " second ");
    EXPECT_EQ(other.readSecret("cred-1"), "other");
    store.deleteSecret("cred-1");
    store.deleteSecret("cred-1");
    EXPECT_FALSE(store.readSecret("cred-1"));
    EXPECT_EQ(other.readSecret("cred-1"), "other");
    EXPECT_THROW(store.saveSecret("line\nbreak", "cred-2"), ExternalAPIExportError);
  } catch (const ExternalAPIExportError& e) {
    ADD_FAILURE() << e.description();
  }
}
