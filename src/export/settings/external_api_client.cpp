#include "export/settings/external_api_client.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace kelvra {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool isValidUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += extra + 1;
  }
  return true;
}

// Credentials belong in the Auth controls, never in custom headers.
bool isReservedHeader(const std::string& lowered) {
  static const char* reserved[] = {"authorization", "proxy-authorization", "x-api-key", "api-key",
                                   "cookie",        "x-auth-token",        "x-access-token"};
  return std::any_of(std::begin(reserved), std::end(reserved),
                     [&](const char* name) { return lowered == name; });
}

std::string percentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i] == '+' ? ' ' : text[i];
    }
  }
  return decoded;
}

bool usableSecret(const std::optional<std::string>& secret) {
  return secret && !trimmedWhitespace(*secret).empty();
}

void checkSecret(const std::string& secret) {
  if (hasControlCharacter(secret))
    throw ExternalAPIExportError::invalidConfiguration(
        "The saved secret contains a control character, which is not allowed.");
}

}  // namespace

std::optional<std::string> ExternalAPIRequest::header(const std::string& name) const {
  const auto wanted = lower(name);
  for (const auto& [key, value] : headers)
    if (lower(key) == wanted) return value;
  return std::nullopt;
}

void ExternalAPIRequest::setHeader(const std::string& name, const std::string& value) {
  const auto wanted = lower(name);
  std::erase_if(headers, [&](const auto& entry) { return lower(entry.first) == wanted; });
  headers.emplace_back(name, value);
}

URLSessionExternalAPIExportClient::URLSessionExternalAPIExportClient(
    ExternalAPIHTTPTransporting& session, Sleeper sleeper, std::stop_token lifetime)
    : m_session(session), m_sleeper(std::move(sleeper)), m_lifetime(std::move(lifetime)) {}

void URLSessionExternalAPIExportClient::interruptibleSleep(std::chrono::duration<double> wait,
                                                           std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, std::chrono::duration_cast<std::chrono::nanoseconds>(wait), [] { return false; });
}

std::string URLSessionExternalAPIExportClient::maskedSecrets(std::string text, const EndpointURL& url,
                                                             const std::optional<std::string>& secret) {
  std::vector<std::string> needles;
  if (secret) {
    needles.push_back(*secret);
    needles.push_back(trimmedWhitespace(*secret));
  }
  if (const auto mark = url.pathAndQuery.find('?'); mark != std::string::npos) {
    const std::string query = url.pathAndQuery.substr(mark + 1, url.pathAndQuery.find('#', mark) - mark - 1);
    needles.push_back(query);
    // Each value long enough to be a key, as sent and as decoded.
    std::size_t start = 0;
    while (start <= query.size()) {
      const auto end = std::min(query.find('&', start), query.size());
      const auto pair = query.substr(start, end - start);
      if (const auto equals = pair.find('='); equals != std::string::npos && pair.size() - equals > 4) {
        const std::string value = pair.substr(equals + 1);
        needles.push_back(value);
        needles.push_back(percentDecoded(value));
      }
      start = end + 1;
    }
  }
  std::erase_if(needles, [](const std::string& needle) { return needle.empty(); });
  // Longest first, so a query that holds the secret goes as a whole.
  std::sort(needles.begin(), needles.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  static const std::string mask = "***";
  for (const auto& needle : needles) {
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + mask.size()))
      text.replace(at, needle.size(), mask);
  }
  return text;
}

bool URLSessionExternalAPIExportClient::isValidHeaderName(const std::string& name) {
  static const std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return allowed.find(c) != std::string_view::npos;
  });
}

std::string URLSessionExternalAPIExportClient::idempotencyKey(
    const ExportKit::PlannedExportFile& file, bool isTest) {
  std::string id;
  for (char c : file.id) {
    const auto u = static_cast<unsigned char>(c);
    const bool keep = std::isalnum(u) || c == '_' || c == '.' || c == '-';
    // A multi-byte character is one "-", as the pattern matches characters.
    if (keep) id += c;
    else if ((u & 0xC0) != 0x80) id += '-';
  }
  if (id.size() > 120) id.resize(120);
  return std::string(isTest ? "kelvra-test" : "kelvra-export") + "-" + id;
}

nlohmann::json URLSessionExternalAPIExportClient::makeEnvelope(
    const ExportKit::PlannedExportFile& file, bool isTest) {
  std::string formatName = "Export";
  if (file.format) formatName = file.format->displayName;
  else if (file.displayName) formatName = *file.displayName;
  std::string contentType = "text/plain";
  if (file.contentType) contentType = *file.contentType;
  else if (file.format) contentType = file.format->contentType;
  return {{"schema_version", 1},
          {"source", "kelvra"},
          {"test", isTest},
          {"filename", lastPathComponent(file.relativePath)},
          {"relative_path", file.relativePath},
          {"format_id", file.format ? file.format->id : "unknown"},
          {"format_name", formatName},
          {"content_type", contentType},
          {"byte_count", file.content.size()},
          {"content", file.content}};
}

ExternalAPIRequest URLSessionExternalAPIExportClient::makeRequest(
    const ExportKit::PlannedExportFile& file, const ExternalAPIExportDestination& destination,
    const std::optional<std::string>& secret, bool isTest) {
  ExternalAPIRequest request;
  request.url = destination.validatedEndpointURL();
  request.timeoutSeconds = std::clamp(destination.timeoutSeconds, 5.0, 120.0);
  if (std::isnan(destination.timeoutSeconds)) request.timeoutSeconds = 30;
  request.method = rawValue(destination.method);
  // A credential never travels unencrypted beyond this machine.
  if (destination.authMode != ExternalAPIAuthMode::none && request.url.scheme == "http" &&
      !isLoopbackHost(request.url.host))
    throw ExternalAPIExportError::insecureEndpoint(request.url.text);

  request.setHeader("User-Agent", "kelvra Exporter");
  request.setHeader("Accept", "application/json, text/plain, */*");
  request.setHeader("X-kelvra-Filename", lastPathComponent(file.relativePath));
  request.setHeader("X-kelvra-Format", file.format ? file.format->id : "unknown");
  request.setHeader("X-kelvra-Schema-Version", "1");
  request.setHeader("Idempotency-Key", idempotencyKey(file, isTest));
  if (isTest) request.setHeader("X-kelvra-Test", "true");

  for (const auto& row : destination.customHeaders) {
    if (!row.isEnabled) continue;
    const auto name = trimmedWhitespace(row.name);
    const auto value = trimmedWhitespace(row.value);
    if (name.empty()) continue;
    if (!isValidHeaderName(name))
      throw ExternalAPIExportError::invalidHeader(name + " is not a valid HTTP header name.");
    if (value.find_first_of("\r\n") != std::string::npos)
      throw ExternalAPIExportError::invalidHeader(name + " contains a newline, which is not allowed.");
    if (hasControlCharacter(value))
      throw ExternalAPIExportError::invalidHeader(
          name + " contains a control character, which is not allowed.");
    if (isReservedHeader(lower(name)))
      throw ExternalAPIExportError::invalidHeader("Use the Auth controls instead of storing " +
                                                  name + " as a custom header.");
    request.setHeader(name, value);
  }

  switch (destination.authMode) {
    case ExternalAPIAuthMode::none: break;
    case ExternalAPIAuthMode::bearerToken:
      if (!usableSecret(secret))
        throw ExternalAPIExportError::missingCredential(ExternalAPIAuthMode::bearerToken);
      checkSecret(*secret);
      request.setHeader("Authorization", "Bearer " + *secret);
      request.carriesCredential = true;
      break;
    case ExternalAPIAuthMode::apiKeyHeader: {
      const auto name = trimmedWhitespace(destination.apiKeyHeaderName);
      if (!isValidHeaderName(name))
        throw ExternalAPIExportError::invalidHeader("API key header name is invalid.");
      if (!usableSecret(secret))
        throw ExternalAPIExportError::missingCredential(ExternalAPIAuthMode::apiKeyHeader);
      checkSecret(*secret);
      request.setHeader(name, *secret);
      request.carriesCredential = true;
      break;
    }
  }

  if (destination.bodyMode == ExternalAPIBodyMode::rawContent) {
    request.body = file.content;
    std::string contentType = "text/plain; charset=utf-8";
    if (file.contentType) contentType = *file.contentType;
    else if (file.format) contentType = file.format->contentType;
    request.setHeader("Content-Type", contentType);
  } else {
    request.body = makeEnvelope(file, isTest).dump(2);
    request.setHeader("Content-Type", "application/json; charset=utf-8");
  }
  return request;
}

std::map<std::string, std::string> URLSessionExternalAPIExportClient::responseHeaders(
    const HTTPExchangeResult& answer) {
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : answer.headers) headers[lower(name)] = value;
  return headers;
}

std::optional<std::string> URLSessionExternalAPIExportClient::responseIdentifier(
    const std::map<std::string, std::string>& headers) {
  for (const char* name : {"x-request-id", "x-requestid", "request-id", "x-correlation-id", "cf-ray"}) {
    const auto it = headers.find(name);
    if (it != headers.end() && !it->second.empty()) return it->second;
  }
  return std::nullopt;
}

std::optional<std::string> URLSessionExternalAPIExportClient::bodyPreview(const std::string& body) {
  if (body.empty() || !isValidUTF8(body)) return std::nullopt;
  std::string flat = body;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  flat = trimmedWhitespace(flat);
  if (flat.empty()) return std::nullopt;
  // Cut at 500 characters, not bytes.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < flat.size(); ++i) {
    if ((static_cast<unsigned char>(flat[i]) & 0xC0) == 0x80) continue;
    if (++characters > 500) {
      flat.resize(i);
      break;
    }
  }
  return flat;
}

bool URLSessionExternalAPIExportClient::isRetriedStatus(int status) {
  return status == 408 || status == 425 || status == 429 || (status >= 500 && status <= 599);
}

double URLSessionExternalAPIExportClient::retryDelay(int attempt, const HTTPExchangeResult* answer) {
  if (answer) {
    for (const auto& [name, value] : answer->headers) {
      if (lower(name) != "retry-after" || value.empty()) continue;
      if (std::isspace(static_cast<unsigned char>(value.front()))) break;
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      if (end == value.c_str() + value.size() && seconds > 0 && std::isfinite(seconds))
        return std::min(seconds, 10.0);
      break;
    }
  }
  return std::min(std::pow(2.0, attempt - 1), 8.0);
}

ExternalAPIExportResponse URLSessionExternalAPIExportClient::send(
    const ExportKit::PlannedExportFile& file, const ExternalAPIExportDestination& destination,
    const std::optional<std::string>& secret, bool isTest, std::stop_token stop) {
  const ExternalAPIRequest request = makeRequest(file, destination, secret, isTest);
  const auto bytesSent = static_cast<std::int64_t>(request.body.size());
  const int maxAttempts = static_cast<int>(std::clamp<std::int64_t>(destination.retryCount, 0, 5)) + 1;
  // One stop for the whole send: the caller's, or this client's lifetime.
  std::stop_source sendStop;
  const std::stop_callback byCaller(stop, [&sendStop] { sendStop.request_stop(); });
  const std::stop_callback byLifetime(m_lifetime, [&sendStop] { sendStop.request_stop(); });
  const std::stop_token token = sendStop.get_token();
  const auto masked = [&](const std::string& text) { return maskedSecrets(text, request.url, secret); };
  const auto wait = [&](double seconds) {
    m_sleeper(std::chrono::duration<double>(seconds), token);
    if (token.stop_requested()) throw ExternalAPIExportCancelled();
  };

  for (int attempt = 1;; ++attempt) {
    if (token.stop_requested()) throw ExternalAPIExportCancelled();
    HTTPExchangeResult answer;
    try {
      answer = m_session.perform(request, token);
    } catch (const HTTPTransportError& error) {
      if (error.cancelled() || token.stop_requested()) throw ExternalAPIExportCancelled();
      if (attempt >= maxAttempts) throw ExternalAPIExportError::transport(masked(error.what()));
      wait(retryDelay(attempt, nullptr));
      continue;
    }
    if (answer.statusCode >= 200 && answer.statusCode <= 299) {
      ExternalAPIExportResponse response;
      response.statusCode = answer.statusCode;
      response.bytesSent = bytesSent;
      response.headers = responseHeaders(answer);
      response.responseIdentifier = responseIdentifier(response.headers);
      response.bodyPreview = bodyPreview(masked(answer.body));
      return response;
    }
    if (attempt < maxAttempts && isRetriedStatus(answer.statusCode)) {
      wait(retryDelay(attempt, &answer));
      continue;
    }
    // Masked before the cut, so no piece of a secret survives at the edge.
    throw ExternalAPIExportError::requestFailed(answer.statusCode, bodyPreview(masked(answer.body)));
  }
}

}  // namespace kelvra
