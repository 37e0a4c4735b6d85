#include "export/settings/keychain_credential_store.h"

#include <libsecret/secret.h>

namespace kelvra {
namespace {

const SecretSchema* schema() {
  static const SecretSchema value = {
      "com.vantrell.kelvra.ExternalAPICredential",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &value;
}

[[noreturn]] void fail(const char* verb, GError* error) {
  std::optional<std::string> message;
  int code = -1;
  if (error) {
    message = error->message;
    code = error->code;
    g_error_free(error);
  }
  throw ExternalAPIExportError::keychain(credentialErrorMessage(verb, message, code));
}

}  // namespace

std::optional<std::string> KeychainExternalAPIExportCredentialStore::readSecret(
    const std::string& credentialID) {
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(
      schema(), nullptr, &error, "service", m_service.c_str(), "account", credentialID.c_str(),
      nullptr);
  if (error) fail("read", error);
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string secret(bytes ? bytes : "", length);
  secret_value_unref(value);
  if (!g_utf8_validate(secret.data(), static_cast<gssize>(secret.size()), nullptr))
    throw ExternalAPIExportError::keychain(
        "The keyring returned unreadable external API credential data.");
  return secret;
}

void KeychainExternalAPIExportCredentialStore::saveSecret(const std::string& secret,
                                                          const std::string& credentialID) {
  checkSecretIsStorable(secret);
  GError* error = nullptr;
  // Storing under the same attributes replaces the item's secret.
  const std::string label = "kelvra external API credential";
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
      "service", m_service.c_str(), "account", credentialID.c_str(), nullptr);
  if (error || !stored) fail("save", error);
}

void KeychainExternalAPIExportCredentialStore::deleteSecret(const std::string& credentialID) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", m_service.c_str(), "account",
                             credentialID.c_str(), nullptr);
  if (error) fail("delete", error);
}

}  // namespace kelvra
