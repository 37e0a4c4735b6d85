#pragma once

// The application's one HTTP transport, over Qt Network: the external-API
// client's and the remote schedule client's. Each call runs its own event
// loop on the calling thread, so it is meant for worker threads.
//
// - TLS verification is Qt's default and stays on.
// - No redirect is followed (it would carry the body and its credential
//   wherever the server says); a 3xx answer is reported as it came.
// - One call puts the request on the wire once: Qt's own resend of a request
//   whose connection closed early is refused, so an attempt is one request.
// - A stop of the call's token aborts the transfer at once and the call
//   fails as cancelled. A time-out fails as a time-out, never as cancelled.
// - Error texts never hold the URL's query.

#include <stop_token>

#include "export/settings/external_api_client.h"
#include "export_automation/remote_schedule_client.h"

namespace kelvra {

class QtNetworkHTTPTransport final : public ExternalAPIHTTPTransporting,
                                     public ExportAutomationKit::HTTPTransporting {
 public:
  HTTPExchangeResult perform(const ExternalAPIRequest& request, std::stop_token stop) override;
  std::optional<ExportAutomationKit::HTTPResponse> send(const ExportAutomationKit::HTTPRequest& request,
                                                        std::stop_token stop) override;
};

}  // namespace kelvra
