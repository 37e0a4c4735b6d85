#include "export/settings/external_api_credential_store.h"

#include <algorithm>

namespace kelvra {

std::string credentialErrorMessage(const std::string& verb, const std::optional<std::string>& message,
                                   int status) {
  if (message && !message->empty())
    return "Could not " + verb + " external API credential in the keyring: " + *message;
  return "Could not " + verb + " external API credential in the keyring (error " +
         std::to_string(status) + ").";
}

void checkSecretIsStorable(const std::string& secret) {
  if (std::any_of(secret.begin(), secret.end(),
                  [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    throw ExternalAPIExportError::keychain(
        "The secret contains a control character, which is not allowed.");
}

void InMemoryExternalAPIExportCredentialStore::maybeFail(const char* verb) {
  if (!m_failStatus) return;
  const int status = *m_failStatus;
  m_failStatus.reset();
  throw ExternalAPIExportError::keychain(credentialErrorMessage(verb, std::nullopt, status));
}

std::optional<std::string> InMemoryExternalAPIExportCredentialStore::readSecret(
    const std::string& credentialID) {
  std::lock_guard lock(m_mutex);
  maybeFail("read");
  const auto it = m_items.find({m_service, credentialID});
  if (it == m_items.end()) return std::nullopt;
  return it->second;
}

void InMemoryExternalAPIExportCredentialStore::saveSecret(const std::string& secret,
                                                          const std::string& credentialID) {
  checkSecretIsStorable(secret);
  std::lock_guard lock(m_mutex);
  maybeFail("save");
  m_items[{m_service, credentialID}] = secret;
}

void InMemoryExternalAPIExportCredentialStore::deleteSecret(const std::string& credentialID) {
  std::lock_guard lock(m_mutex);
  maybeFail("delete");
  m_items.erase({m_service, credentialID});
}

std::size_t InMemoryExternalAPIExportCredentialStore::itemCount() const {
  std::lock_guard lock(m_mutex);
  return m_items.size();
}

}  // namespace kelvra
