#include "export/settings/qt_network_http_transport.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace kelvra {

HTTPExchangeResult QtNetworkHTTPTransport::perform(const ExternalAPIRequest& request) {
  QNetworkAccessManager manager;
  QNetworkRequest qtRequest(QUrl(QString::fromStdString(request.url.text), QUrl::StrictMode));
  // A redirect may change the origin; with a credential on board none is
  // followed, without one only a same-origin redirect is.
  qtRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         request.carriesCredential ? QNetworkRequest::ManualRedirectPolicy
                                                   : QNetworkRequest::SameOriginRedirectPolicy);
  qtRequest.setTransferTimeout(static_cast<int>(request.timeoutSeconds * 1000));
  for (const auto& [name, value] : request.headers)
    qtRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

  QNetworkReply* reply = manager.sendCustomRequest(qtRequest, QByteArray::fromStdString(request.method),
                                                   QByteArray::fromStdString(request.body));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    // Nothing outside cancels this reply; a transfer timeout also reads as
    // "cancelled" in Qt, and that one is worth retrying.
    // Qt may quote the URL; its query can hold keys, so only the masked form
    // leaves here.
    std::string description = reply->errorString().toStdString();
    for (const std::string& form :
         {request.url.text, reply->url().toString().toStdString(),
          reply->url().toString(QUrl::FullyEncoded).toStdString()}) {
      for (auto at = description.find(form); !form.empty() && at != std::string::npos;
           at = description.find(form, at + 1))
        description.replace(at, form.size(), maskedURL(form));
    }
    reply->deleteLater();
    throw HTTPTransportError(description, false);
  }
  HTTPExchangeResult result;
  result.statusCode = status.toInt();
  for (const auto& pair : reply->rawHeaderPairs())
    result.headers.emplace_back(pair.first.toStdString(), pair.second.toStdString());
  result.body = reply->readAll().toStdString();
  reply->deleteLater();
  return result;
}

}  // namespace kelvra
