#pragma once

// The external-API secrets in the Secret Service (libsecret): one item per
// credential, with the attributes "service" and "account".

#include "export/settings/external_api_credential_store.h"

namespace kelvra {

class KeychainExternalAPIExportCredentialStore final : public ExternalAPIExportCredentialStoring {
 public:
  explicit KeychainExternalAPIExportCredentialStore(
      std::string service = kExternalAPICredentialService)
      : m_service(std::move(service)) {}

  const std::string& service() const { return m_service; }
  std::optional<std::string> readSecret(const std::string& credentialID) override;
  void saveSecret(const std::string& secret, const std::string& credentialID) override;
  void deleteSecret(const std::string& credentialID) override;

 private:
  std::string m_service;
};

}  // namespace kelvra
