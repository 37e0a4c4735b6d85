#include "blocking/enforcement/blocking_helper_status_provider.h"

#include "blocking/enforcement/privileged_domain_block_helper_client.h"

namespace kelvra {

PrivilegedDomainBlockHelperClient& LiveBlockingHelperStatusProvider::client() const {
  return m_client ? *m_client : PrivilegedDomainBlockHelperClient::shared();
}

DomainBlockReservedNames LiveBlockingHelperStatusProvider::reservedNames() {
  return client().reservedNames();
}

DomainBlockHelperStatus LiveBlockingHelperStatusProvider::helperStatus() {
  // The status only reads files, so any failure there already shows as a
  // state of the result; nothing is thrown past this point.
  try {
    return client().status();
  } catch (const std::exception& error) {
    auto status = DomainBlockHelperStatus::unavailable();
    status.lastErrorDescription = error.what();
    return status;
  }
}

}  // namespace kelvra
