#pragma once

// Where the external-API secret lives: never in the settings, only in the
// user's secret store, one item per credential id.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "export/settings/external_api_destination.h"

namespace kelvra {

inline constexpr const char* kExternalAPICredentialService =
    "com.vantrell.kelvra.export.external-api";

// Every operation throws ExternalAPIExportError::keychain on failure. A
// missing item reads as absent and deletes successfully.
class ExternalAPIExportCredentialStoring {
 public:
  virtual ~ExternalAPIExportCredentialStoring() = default;
  virtual std::optional<std::string> readSecret(const std::string& credentialID) = 0;
  virtual void saveSecret(const std::string& secret, const std::string& credentialID) = 0;
  virtual void deleteSecret(const std::string& credentialID) = 0;
};

// "Could not <verb> external API credential in the keyring: <message>", or the
// status form when the system has no message.
std::string credentialErrorMessage(const std::string& verb, const std::optional<std::string>& message,
                                   int status);

// Refuses secrets with control characters before they reach any store.
void checkSecretIsStorable(const std::string& secret);

// The fake: items keyed by (service, account).
class InMemoryExternalAPIExportCredentialStore final : public ExternalAPIExportCredentialStoring {
 public:
  explicit InMemoryExternalAPIExportCredentialStore(std::string service = kExternalAPICredentialService)
      : m_service(std::move(service)) {}

  std::optional<std::string> readSecret(const std::string& credentialID) override;
  void saveSecret(const std::string& secret, const std::string& credentialID) override;
  void deleteSecret(const std::string& credentialID) override;

  // Makes the next operation fail with this status (no system message).
  void failNextWith(int status) { m_failStatus = status; }
  std::size_t itemCount() const;

 private:
  void maybeFail(const char* verb);
  std::string m_service;
  mutable std::mutex m_mutex;
  std::map<std::pair<std::string, std::string>, std::string> m_items;
  std::optional<int> m_failStatus;
};

}  // namespace kelvra
