#include "export/settings/qt_network_http_transport.h"

#include <QByteArray>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <variant>
#include <vector>

namespace kelvra {
namespace {

// The request body as a device Qt can read once and never rewind: when a
// connection closes before the answer, Qt would silently send the request
// again on a new one. With this body it fails instead, and the client's own
// retry decides.
class OneShotBody final : public QIODevice {
 public:
  explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  qint64 bytesAvailable() const override { return m_data.size() - m_position + QIODevice::bytesAvailable(); }
  bool atEnd() const override { return m_position >= m_data.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 count = std::min(maxSize, m_data.size() - m_position);
    if (count <= 0) return m_position >= m_data.size() ? -1 : 0;
    std::memcpy(data, m_data.constData() + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray m_data;
  qint64 m_position = 0;
};

struct Exchange {
  std::string url;
  QByteArray method;
  std::vector<std::pair<std::string, std::string>> headers;
  QByteArray body;
  int timeoutMs = 60'000;
};

struct Answer {
  int statusCode = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct Failure {
  std::string description;
  bool cancelled = false;
  bool notHTTP = false;
};

// Qt may quote the URL in its error text; the query can hold keys, so only
// the masked form leaves here.
std::string withoutQuery(std::string description, const std::string& url, const QUrl& qtUrl) {
  for (const std::string& form : {url, qtUrl.toString().toStdString(), qtUrl.toString(QUrl::FullyEncoded).toStdString()}) {
    for (auto at = description.find(form); !form.empty() && at != std::string::npos;
         at = description.find(form, at + 1))
      description.replace(at, form.size(), maskedURL(form));
  }
  return description;
}

// Runs one request to its end on the calling thread. Returns the answer or
// the failure; never throws.
std::variant<Answer, Failure> runExchange(const Exchange& exchange, std::stop_token stop) {
  if (stop.stop_requested()) return Failure{"The request was cancelled.", true};
  const QUrl url(QString::fromStdString(exchange.url), QUrl::StrictMode);
  // Declared before the manager: its replies read the body until they die.
  OneShotBody body(exchange.body);
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  // A redirect would carry the body (or, turned into a GET, drop it) to
  // wherever the server says; the answer is reported as it came instead.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  request.setTransferTimeout(exchange.timeoutMs);
  for (const auto& [name, value] : exchange.headers)
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  request.setHeader(QNetworkRequest::ContentLengthHeader, exchange.body.size());

  QNetworkReply* reply = manager.sendCustomRequest(request, exchange.method, &body);
  std::atomic<bool> aborted = false;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  {
    // The stop may come from any thread; the abort runs here, in the loop.
    QPointer<QNetworkReply> guarded(reply);
    const std::stop_callback onStop(stop, [&aborted, &loop, guarded] {
      aborted = true;
      QMetaObject::invokeMethod(&loop, [guarded] {
        if (guarded) guarded->abort();
      }, Qt::QueuedConnection);
    });
    if (!reply->isFinished()) loop.exec();
  }
  // Abort events still queued for the loop die with it.

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QNetworkReply::NetworkError error = reply->error();
  if (aborted || stop.stop_requested()) {
    reply->deleteLater();
    return Failure{"The request was cancelled.", true};
  }
  // Qt's network and protocol errors (below 200, 300s) mean the answer did
  // not arrive whole, even when its status line did; its content and server
  // errors (200s, 400s) are the HTTP status itself.
  const bool answerBroken = (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
                            (error >= QNetworkReply::ProtocolUnknownError && error < QNetworkReply::InternalServerError);
  if (!status.isValid() || answerBroken) {
    Failure failure;
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
      // Qt ends a transfer that saw no bytes for the timeout this way.
      failure.description = "The request timed out after " + std::to_string(exchange.timeoutMs / 1000) + " seconds.";
    } else if (error == QNetworkReply::NoError) {
      // Nothing failed, yet no status: the reply was not HTTP.
      failure.description = "The server did not return an HTTP response.";
      failure.notHTTP = true;
    } else {
      failure.description = withoutQuery(reply->errorString().toStdString(), exchange.url, url);
    }
    reply->deleteLater();
    return failure;
  }
  Answer answer;
  answer.statusCode = status.toInt();
  for (const auto& pair : reply->rawHeaderPairs())
    answer.headers.emplace_back(pair.first.toStdString(), pair.second.toStdString());
  answer.body = reply->readAll().toStdString();
  reply->deleteLater();
  return answer;
}

}  // namespace

HTTPExchangeResult QtNetworkHTTPTransport::perform(const ExternalAPIRequest& request, std::stop_token stop) {
  Exchange call;
  call.url = request.url.text;
  call.method = QByteArray::fromStdString(request.method);
  call.headers = request.headers;
  call.body = QByteArray::fromStdString(request.body);
  call.timeoutMs = static_cast<int>(std::lround(request.timeoutSeconds * 1000));
  auto outcome = runExchange(call, std::move(stop));
  if (auto* failure = std::get_if<Failure>(&outcome)) throw HTTPTransportError(failure->description, failure->cancelled);
  auto& answer = std::get<Answer>(outcome);
  HTTPExchangeResult result;
  result.statusCode = answer.statusCode;
  result.headers = std::move(answer.headers);
  result.body = std::move(answer.body);
  return result;
}

std::optional<ExportAutomationKit::HTTPResponse> QtNetworkHTTPTransport::send(
    const ExportAutomationKit::HTTPRequest& request, std::stop_token stop) {
  Exchange call;
  call.url = request.url;
  call.method = QByteArray::fromStdString(request.method);
  call.headers.assign(request.headers.begin(), request.headers.end());
  call.body = QByteArray::fromStdString(request.body);
  call.timeoutMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(request.timeout).count());
  auto outcome = runExchange(call, std::move(stop));
  if (auto* failure = std::get_if<Failure>(&outcome)) {
    if (failure->notHTTP) return std::nullopt;
    throw ExportAutomationKit::HTTPTransportError(failure->description, failure->cancelled);
  }
  auto& answer = std::get<Answer>(outcome);
  return ExportAutomationKit::HTTPResponse{answer.statusCode, std::move(answer.body)};
}

}  // namespace kelvra
