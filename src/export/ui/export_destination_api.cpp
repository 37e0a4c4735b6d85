// The Destination pane's external API form: the destination's fields, its
// non-secret headers, and the secret, which goes to the keyring on a worker.

#include <algorithm>
#include <atomic>
#include <memory>

#include "export/settings/external_api_credential_store.h"
#include "export/settings/scheduled_export_runner.h"
#include "export/ui/export_destination_pane.h"
#include "export/ui/export_pane_support.h"
#include "export/ui/exports_view_model.h"
#include "store/models.h"

namespace kelvra {

using export_panes::onWorker;
using export_panes::q;

// MARK: - External API form

void ExportDestinationPane::apiDidChange() {
  Q_EMIT apiChanged();
}

QString ExportDestinationPane::apiEndpoint() const {
  return q(m_workspace.form().apiDestination.endpointURLString);
}
QString ExportDestinationPane::apiMethod() const {
  return q(rawValue(m_workspace.form().apiDestination.method));
}
QString ExportDestinationPane::apiBodyMode() const {
  return q(rawValue(m_workspace.form().apiDestination.bodyMode));
}
QString ExportDestinationPane::apiAuthMode() const {
  return q(rawValue(m_workspace.form().apiDestination.authMode));
}
QString ExportDestinationPane::apiKeyHeaderName() const {
  return q(m_workspace.form().apiDestination.apiKeyHeaderName);
}
int ExportDestinationPane::apiRetryCount() const {
  return static_cast<int>(m_workspace.form().apiDestination.retryCount);
}
int ExportDestinationPane::apiTimeoutSeconds() const {
  return static_cast<int>(m_workspace.form().apiDestination.timeoutSeconds);
}

void ExportDestinationPane::setApiEndpoint(const QString& text) {
  if (text == apiEndpoint()) return;
  m_workspace.form().apiDestination.endpointURLString = text.toStdString();
  apiDidChange();
}

void ExportDestinationPane::setApiMethod(const QString& raw) {
  auto& api = m_workspace.form().apiDestination;
  for (const auto method :
       {ExternalAPIHTTPMethod::post, ExternalAPIHTTPMethod::put, ExternalAPIHTTPMethod::patch}) {
    if (raw.toStdString() != rawValue(method) || method == api.method) continue;
    api.method = method;
    apiDidChange();
  }
}

void ExportDestinationPane::setApiBodyMode(const QString& raw) {
  auto& api = m_workspace.form().apiDestination;
  for (const auto mode : {ExternalAPIBodyMode::jsonEnvelope, ExternalAPIBodyMode::rawContent}) {
    if (raw.toStdString() != rawValue(mode) || mode == api.bodyMode) continue;
    api.bodyMode = mode;
    apiDidChange();
  }
}

void ExportDestinationPane::setApiAuthMode(const QString& raw) {
  auto& api = m_workspace.form().apiDestination;
  for (const auto mode : {ExternalAPIAuthMode::none, ExternalAPIAuthMode::bearerToken,
                          ExternalAPIAuthMode::apiKeyHeader}) {
    if (raw.toStdString() != rawValue(mode) || mode == api.authMode) continue;
    api.authMode = mode;
    apiDidChange();
  }
}

void ExportDestinationPane::setApiKeyHeaderName(const QString& text) {
  if (text == apiKeyHeaderName()) return;
  m_workspace.form().apiDestination.apiKeyHeaderName = text.toStdString();
  apiDidChange();
}

void ExportDestinationPane::setApiRetryCount(int count) {
  count = std::clamp(count, 0, 5);
  if (count == apiRetryCount()) return;
  m_workspace.form().apiDestination.retryCount = count;
  apiDidChange();
}

void ExportDestinationPane::setApiTimeoutSeconds(int seconds) {
  seconds = std::clamp(seconds, 5, 120);
  if (seconds == apiTimeoutSeconds()) return;
  m_workspace.form().apiDestination.timeoutSeconds = seconds;
  apiDidChange();
}

void ExportDestinationPane::setApiSecretInput(const QString& text) {
  if (text == m_apiSecretInput) return;
  m_apiSecretInput = text;
  apiDidChange();
}

QString ExportDestinationPane::secretPlaceholder() const {
  return m_apiHasSavedSecret ? tr("Paste a new secret to replace the saved one")
                             : tr("Paste secret");
}

QVariantList ExportDestinationPane::methodOptions() {
  QVariantList options;
  for (const char* method : {"POST", "PUT", "PATCH"})
    options.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(method)},
                               {QStringLiteral("title"), QString::fromLatin1(method)}});
  return options;
}

QVariantList ExportDestinationPane::bodyModeOptions() {
  QVariantList options;
  for (const auto mode : {ExternalAPIBodyMode::jsonEnvelope, ExternalAPIBodyMode::rawContent})
    options.append(QVariantMap{{QStringLiteral("value"), q(rawValue(mode))},
                               {QStringLiteral("title"), q(displayName(mode))}});
  return options;
}

QVariantList ExportDestinationPane::authModeOptions() {
  QVariantList options;
  for (const auto mode : {ExternalAPIAuthMode::none, ExternalAPIAuthMode::bearerToken,
                          ExternalAPIAuthMode::apiKeyHeader})
    options.append(QVariantMap{{QStringLiteral("value"), q(rawValue(mode))},
                               {QStringLiteral("title"), q(displayName(mode))}});
  return options;
}

void ExportDestinationPane::updateCustomHeaders() {
  std::vector<ExportOptionListModel::Row> rows;
  for (const auto& header : m_workspace.form().apiDestination.customHeaders) {
    ExportOptionListModel::Row row;
    row.key = q(header.id);
    row.title = q(header.name);
    row.subtitle = q(header.value);
    row.selected = header.isEnabled;
    rows.push_back(std::move(row));
  }
  m_customHeaders.setRows(std::move(rows));
}

void ExportDestinationPane::addCustomHeader() {
  m_workspace.form().apiDestination.customHeaders.push_back({makeUuid(), "", "", true});
  updateCustomHeaders();
  apiDidChange();
}

void ExportDestinationPane::removeCustomHeader(const QString& id) {
  std::erase_if(m_workspace.form().apiDestination.customHeaders,
                [&](const auto& header) { return header.id == id.toStdString(); });
  updateCustomHeaders();
  apiDidChange();
}

void ExportDestinationPane::setCustomHeaderName(const QString& id, const QString& name) {
  for (auto& header : m_workspace.form().apiDestination.customHeaders)
    if (header.id == id.toStdString()) header.name = name.toStdString();
  updateCustomHeaders();
}

void ExportDestinationPane::setCustomHeaderValue(const QString& id, const QString& value) {
  for (auto& header : m_workspace.form().apiDestination.customHeaders)
    if (header.id == id.toStdString()) header.value = value.toStdString();
  updateCustomHeaders();
}

void ExportDestinationPane::setCustomHeaderEnabled(const QString& id, bool enabled) {
  for (auto& header : m_workspace.form().apiDestination.customHeaders)
    if (header.id == id.toStdString()) header.isEnabled = enabled;
  updateCustomHeaders();
}

void ExportDestinationPane::setApiStatus(const QString& message, bool isError) {
  m_apiStatusMessage = message;
  m_apiStatusIsError = isError;
  apiDidChange();
}

void ExportDestinationPane::setSecretBusy(bool busy) {
  m_isSecretBusy = busy;
  apiDidChange();
}

void ExportDestinationPane::secretStored() {
  m_apiSecretInput.clear();
  m_apiHasSavedSecret = true;
  apiDidChange();
}

void ExportDestinationPane::saveAPISecret() {
  const auto& services = m_workspace.services();
  const std::string secret = trimmedWhitespace(m_apiSecretInput.toStdString());
  if (secret.empty() || m_isSecretBusy || !services.credentialStore) return;
  // A secret whose destination the settings do not hold would be orphaned:
  // the form goes in first (not validated, not made active).
  const ExternalAPIExportDestination& form = m_workspace.form().apiDestination;
  ExportSettings settings = m_workspace.loadSettings();
  const std::string credentialID = form.credentialID;
  const auto* active =
      settings.deliveryDestination
          ? std::get_if<ExternalAPIExportDestination>(&settings.deliveryDestination->value)
          : nullptr;
  const bool known = (active && active->credentialID == credentialID) ||
                     (settings.externalAPIDestination &&
                      settings.externalAPIDestination->credentialID == credentialID);
  if (!known) {
    settings.externalAPIDestination = form;
    std::string error;
    if (!settings.save(*services.preferences, &error)) {
      setApiStatus(tr("Export settings could not be saved: %1").arg(q(error)), true);
      return;
    }
  }
  setSecretBusy(true);
  const auto store = services.credentialStore;
  onWorker(
      this,
      [store, secret, credentialID] {
        checkSecretIsStorable(secret);
        store->saveSecret(secret, credentialID);
      },
      [this](const std::string& error) {
        setSecretBusy(false);
        if (!error.empty()) {
          setApiStatus(q(error), true);
          return;
        }
        secretStored();
        setApiStatus(tr("Secret saved"), false);
      });
}

void ExportDestinationPane::clearAPISecret() {
  const auto store = m_workspace.services().credentialStore;
  if (m_isSecretBusy || !store) return;
  setSecretBusy(true);
  const std::string credentialID = m_workspace.form().apiDestination.credentialID;
  onWorker(
      this, [store, credentialID] { store->deleteSecret(credentialID); },
      [this](const std::string& error) {
        setSecretBusy(false);
        if (!error.empty()) {
          setApiStatus(q(error), true);
          return;
        }
        m_apiHasSavedSecret = false;
        m_apiSecretInput.clear();
        setApiStatus(tr("Secret cleared"), false);
      });
}

void ExportDestinationPane::saveAPIDestination() {
  DestinationSave saved = saveDeliveryDestination();
  if (!saved.destination) {
    setApiStatus(q(saved.error), true);
    return;
  }
  if (!saved.settingsError.empty()) {
    setApiStatus(q(saved.settingsError), true);
    return;
  }
  if (!saved.secret) {
    setApiStatus(tr("Saved"), false);
    return;
  }
  setSecretBusy(true);
  auto secret = *saved.secret;
  onWorker(
      this,
      [secret] {
        checkSecretIsStorable(secret.secret);
        secret.store->saveSecret(secret.secret, secret.credentialID);
      },
      [this](const std::string& error) {
        setSecretBusy(false);
        if (!error.empty()) {
          setApiStatus(q(error), true);  // the input keeps the secret
          return;
        }
        secretStored();
        setApiStatus(tr("Saved"), false);
      });
}

void ExportDestinationPane::testConnection() {
  ScreenContext* context = m_workspace.context();
  if (m_isTestingAPI || !context) return;
  m_isTestingAPI = true;
  apiDidChange();
  DestinationSave saved = saveDeliveryDestination();
  const auto fail = [this](const std::string& message) {
    m_isTestingAPI = false;
    setApiStatus(q(message), true);
  };
  if (!saved.destination) return fail(saved.error);
  if (!saved.settingsError.empty()) return fail(saved.settingsError);
  const auto* api = std::get_if<ExternalAPIExportDestination>(&saved.destination->value);
  const auto coordinator = context->environment().exportCoordinator;
  if (!api || !coordinator) {
    m_isTestingAPI = false;
    apiDidChange();
    return;
  }
  if (saved.secret) setSecretBusy(true);
  auto response = std::make_shared<ExternalAPIExportResponse>();
  auto stored = std::make_shared<std::atomic<bool>>(false);
  onWorker(
      this,
      [secret = saved.secret, destination = *api, coordinator, response, stored] {
        if (secret) {
          checkSecretIsStorable(secret->secret);
          secret->store->saveSecret(secret->secret, secret->credentialID);
          stored->store(true);
        }
        *response = coordinator->testAPIConnection(destination);
      },
      [this, response, stored](const std::string& error) {
        if (m_isSecretBusy) setSecretBusy(false);
        if (stored->load()) secretStored();
        m_isTestingAPI = false;
        if (!error.empty()) {
          setApiStatus(q(error), true);
          return;
        }
        setApiStatus(QStringLiteral("HTTP %1").arg(response->statusCode), false);
      });
}

}  // namespace kelvra
