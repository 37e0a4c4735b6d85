#pragma once

// The HTTP transport of the external-API client over Qt Network. Each call
// runs its own event loop on the calling thread, so it may be used from a
// worker thread. TLS verification is Qt's default and stays on.

#include "export/settings/external_api_client.h"

namespace kelvra {

class QtNetworkHTTPTransport final : public ExternalAPIHTTPTransporting {
 public:
  HTTPExchangeResult perform(const ExternalAPIRequest& request) override;
};

}  // namespace kelvra
