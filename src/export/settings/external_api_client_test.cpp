#include "export/settings/external_api_client.h"

#include <gtest/gtest.h>

#include "export/settings/external_api_credential_store.h"

using namespace kelvra;

namespace {

ExportKit::PlannedExportFile plainFile() {
  ExportKit::PlannedExportFile file;
  file.id = "day 1/summary";
  file.relativePath = "exports/summary.txt";
  file.content = "hello";
  return file;
}

ExternalAPIExportDestination destination(const std::string& url) {
  auto d = ExternalAPIExportDestination::makeNew();
  d.endpointURLString = url;
  return d;
}

std::string errorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const ExternalAPIExportError& e) {
    return e.description();
  }
  return "(no error)";
}

}  // namespace

TEST(ExternalAPIDestination, EndpointValidation) {
  EXPECT_EQ(destination("  HTTPS://Example.com/in?k=1 ").validatedEndpointURL().host, "example.com");
  EXPECT_EQ(errorText([] { destination("  ").validatedEndpointURL(); }),
            "External API endpoint is invalid: missing URL");
  EXPECT_EQ(errorText([] { destination("example.com/x").validatedEndpointURL(); }),
            "External API endpoint is invalid: example.com/x");
  EXPECT_EQ(errorText([] { destination("https:///x").validatedEndpointURL(); }),
            "External API endpoint is invalid: https:///x");
  EXPECT_EQ(errorText([] { destination("http://example.com/a?key=secret").validatedEndpointURL(); }),
            "External API endpoint must use HTTPS: http://example.com/a?\u2026");
  auto ftp = destination("ftp://example.com");
  ftp.allowInsecureHTTP = true;
  EXPECT_NE(errorText([&] { ftp.validatedEndpointURL(); }).find("must use HTTPS"), std::string::npos);
  EXPECT_NE(errorText([] { destination("https://user:pw@example.com").validatedEndpointURL(); })
                .find("user information"),
            std::string::npos);

  auto d = destination(" https://example.com ");
  d.authMode = ExternalAPIAuthMode::apiKeyHeader;
  d.apiKeyHeaderName = "  ";
  d.customHeaders = {{"1", " ", " ", true}, {"2", " ", "v", false}};
  EXPECT_EQ(errorText([&] { d.validate(); }), "API key header name is required.");
  d.authMode = ExternalAPIAuthMode::bearerToken;
  const auto clean = d.validate();
  EXPECT_EQ(clean.endpointURLString, "https://example.com");
  ASSERT_EQ(clean.customHeaders.size(), 1u);
  EXPECT_EQ(clean.customHeaders[0].id, "2");
}

TEST(ExternalAPIDestination, ErrorAndResultTexts) {
  EXPECT_EQ(ExternalAPIExportError::missingCredential(ExternalAPIAuthMode::apiKeyHeader).description(),
            "A saved api key header secret is required before exporting to this API.");
  EXPECT_EQ(ExternalAPIExportError::requestFailed(503, "").description(),
            "External API returned HTTP 503.");
  ExportDeliveryResult result;
  result.kind = ExportDeliveryKind::externalAPI;
  result.statusCode = 201;
  result.responseIdentifier = "abc";
  EXPECT_EQ(result.statusText(), "HTTP 201 \u00b7 abc");
  EXPECT_EQ(result.title(), "Export Delivered");
  result.statusCode.reset();
  result.responseIdentifier.reset();
  EXPECT_EQ(result.statusText(), "Delivered");
}

TEST(ExternalAPIClient, RequestBuildingAndRefusals) {
  auto d = destination("https://example.com/hook");
  d.timeoutSeconds = 600;
  d.bodyMode = ExternalAPIBodyMode::rawContent;
  auto request = URLSessionExternalAPIExportClient::makeRequest(plainFile(), d, std::nullopt, true);
  EXPECT_EQ(request.timeoutSeconds, 120);
  EXPECT_EQ(request.header("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(request.header("X-kelvra-Format"), "unknown");
  EXPECT_EQ(request.header("X-kelvra-Test"), "true");
  EXPECT_EQ(request.header("Idempotency-Key"), "kelvra-test-day-1-summary");
  EXPECT_EQ(request.header("X-kelvra-Filename"), "summary.txt");
  const auto envelope = URLSessionExternalAPIExportClient::makeEnvelope(plainFile(), false);
  EXPECT_EQ(envelope["content_type"], "text/plain");
  EXPECT_EQ(envelope["format_id"], "unknown");
  EXPECT_EQ(envelope["test"], false);
  EXPECT_EQ(envelope.size(), 10u);

  struct Case {
    std::string name, value;
    std::string expected;
  };
  const std::vector<Case> refused{
      {"Authorization", "x", "Use the Auth controls instead of storing Authorization as a custom header."},
      {"cookie", "a=b", "Use the Auth controls instead of storing cookie as a custom header."},
      {"X-Access-Token", "t", "Use the Auth controls instead of storing X-Access-Token as a custom header."},
      {"Bad Name", "x", "Bad Name is not a valid HTTP header name."},
      {"X-Team", "a\nb", "X-Team contains a newline, which is not allowed."},
      {"X-Team", "a\x01" "b", "X-Team contains a control character, which is not allowed."},
  };
  for (const auto& c : refused) {
    auto withHeader = d;
    withHeader.customHeaders = {{"id", c.name, c.value, true}};
    EXPECT_EQ(errorText([&] {
                URLSessionExternalAPIExportClient::makeRequest(plainFile(), withHeader, "s", false);
              }),
              "External API header is invalid: " + c.expected);
  }
  auto passing = d;
  passing.customHeaders = {{"a", "Authorization", "x", false}, {"b", "X-Team", "\nblue\n", true}};
  EXPECT_EQ(URLSessionExternalAPIExportClient::makeRequest(plainFile(), passing, {}, false)
                .header("x-team"),
            "blue");

  auto bearer = d;
  bearer.authMode = ExternalAPIAuthMode::bearerToken;
  for (const std::optional<std::string>& secret : {std::optional<std::string>(), std::optional<std::string>(""),
                                                   std::optional<std::string>("   ")})
    EXPECT_EQ(errorText([&] { URLSessionExternalAPIExportClient::makeRequest(plainFile(), bearer, secret, false); }),
              "A saved bearer token secret is required before exporting to this API.");
  EXPECT_NE(errorText([&] { URLSessionExternalAPIExportClient::makeRequest(plainFile(), bearer, "a\rb", false); })
                .find("control character"),
            std::string::npos);

  // A credential never goes over plain http except to this machine.
  auto insecure = destination("http://example.com/hook");
  insecure.allowInsecureHTTP = true;
  EXPECT_NO_THROW(URLSessionExternalAPIExportClient::makeRequest(plainFile(), insecure, {}, false));
  insecure.authMode = ExternalAPIAuthMode::bearerToken;
  EXPECT_NE(errorText([&] { URLSessionExternalAPIExportClient::makeRequest(plainFile(), insecure, "t", false); })
                .find("must use HTTPS"),
            std::string::npos);
  insecure.endpointURLString = "http://127.0.0.1:8080/hook";
  EXPECT_TRUE(URLSessionExternalAPIExportClient::makeRequest(plainFile(), insecure, "t", false).carriesCredential);
}

TEST(ExternalAPIClient, AnswerReadersAndWaits) {
  auto file = plainFile();
  file.id = std::string(200, 'x');
  EXPECT_EQ(URLSessionExternalAPIExportClient::idempotencyKey(file, false).size(), 134u);
  EXPECT_EQ(URLSessionExternalAPIExportClient::bodyPreview("line one\nline two\n   \n"),
            "line one line two");
  EXPECT_FALSE(URLSessionExternalAPIExportClient::bodyPreview(""));
  EXPECT_FALSE(URLSessionExternalAPIExportClient::bodyPreview("\xff\xfe"));
  EXPECT_EQ(URLSessionExternalAPIExportClient::bodyPreview(std::string(600, 'a'))->size(), 500u);
  HTTPExchangeResult answer;
  answer.headers = {{"X-Request-ID", "r-1"}};
  EXPECT_EQ(URLSessionExternalAPIExportClient::responseIdentifier(
                URLSessionExternalAPIExportClient::responseHeaders(answer)),
            "r-1");
  EXPECT_EQ(URLSessionExternalAPIExportClient::retryDelay(1, nullptr), 1);
  EXPECT_EQ(URLSessionExternalAPIExportClient::retryDelay(5, nullptr), 8);
  const std::vector<std::pair<std::string, double>> retryAfter{
      {"3", 3}, {"60", 10}, {"0", 2}, {"-1", 2}, {" 3", 2}, {"Wed, 21 Oct 2015 07:28:00 GMT", 2}};
  for (const auto& [value, expected] : retryAfter) {
    answer.headers = {{"Retry-After", value}};
    EXPECT_EQ(URLSessionExternalAPIExportClient::retryDelay(2, &answer), expected) << value;
  }
}

TEST(ExternalAPICredentialStore, FakeBehaviour) {
  InMemoryExternalAPIExportCredentialStore store;
  EXPECT_FALSE(store.readSecret("a"));
  store.saveSecret(" one ", "a");
  store.saveSecret(" two ", "a");
  store.saveSecret("other", "b");
  EXPECT_EQ(store.readSecret("a"), " two ");
  EXPECT_EQ(store.itemCount(), 2u);
  store.deleteSecret("a");
  store.deleteSecret("a");
  EXPECT_FALSE(store.readSecret("a"));
  EXPECT_THROW(store.saveSecret("bad\nsecret", "c"), ExternalAPIExportError);
  store.failNextWith(-25308);
  EXPECT_EQ(errorText([&] { store.saveSecret("x", "d"); }),
            "Could not save external API credential in the keyring (error -25308).");
}
