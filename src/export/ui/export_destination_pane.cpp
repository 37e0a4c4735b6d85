#include "export/ui/export_destination_pane.h"

#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/paths.h"
#include "base/qt/executors.h"
#include "export/formatted_auto_exporter.h"
#include "export/settings/scheduled_export_runner.h"
#include "export/ui/export_delivery.h"
#include "export/ui/export_pane_support.h"
#include "export/ui/exports_view_model.h"

namespace kelvra {

using export_panes::kAutoFallback;
using export_panes::kManualFallback;
using export_panes::onWorker;
using export_panes::q;
using export_panes::sanitized;

ExportDestinationPane::ExportDestinationPane(ExportsViewModel& workspace)
    : QObject(&workspace), m_workspace(workspace) {
  connect(&workspace, &ExportsViewModel::formChanged, this,
          &ExportDestinationPane::deliveryChanged);
  connect(&workspace, &ExportsViewModel::destinationChanged, this,
          &ExportDestinationPane::deliveryChanged);
}

ExportDestinationPane::~ExportDestinationPane() {
  // A pasted secret leaves with the screen.
  m_apiSecretInput.fill(QLatin1Char(' '));
  m_apiSecretInput.clear();
}

void ExportDestinationPane::start() {
  ExportRunController* run = m_workspace.run();
  if (!run) return;
  connect(run, &ExportRunController::secretStored, this, [this](const QString& credentialID) {
    if (credentialID.toStdString() == m_workspace.form().apiDestination.credentialID)
      secretStored();
  });
}

void ExportDestinationPane::initialize(const ExportSettings& settings) {
  ExportFormState& form = m_workspace.form();
  form.exportDirectory = settings.defaultExportDirectoryPath;
  if (form.exportDirectory && form.exportDirectory->empty()) form.exportDirectory.reset();
  const auto* deliveredAPI =
      settings.deliveryDestination
          ? std::get_if<ExternalAPIExportDestination>(&settings.deliveryDestination->value)
          : nullptr;
  form.deliveryKind =
      deliveredAPI ? ExportDeliveryKind::externalAPI : ExportDeliveryKind::localFolder;
  if (deliveredAPI) {
    form.apiDestination = *deliveredAPI;
  } else if (settings.externalAPIDestination) {
    form.apiDestination = *settings.externalAPIDestination;
  } else {
    form.apiDestination = ExternalAPIExportDestination::makeNew();
  }
  form.exportFilenameTemplate =
      q(ExportSettings::sanitizedFilename(settings.exportFilenameTemplate, kManualFallback));
  form.autoExportFilenameTemplate =
      q(ExportSettings::sanitizedFilename(settings.autoSaveFilenameTemplate, kAutoFallback));
}

void ExportDestinationPane::hydrate() {
  const ExportSettings settings = m_workspace.loadSettings();
  ExportFormState& form = m_workspace.form();
  form.exportFilenameTemplate =
      q(ExportSettings::sanitizedFilename(settings.exportFilenameTemplate, kManualFallback));
  form.autoExportFilenameTemplate =
      q(ExportSettings::sanitizedFilename(settings.autoSaveFilenameTemplate, kAutoFallback));
  const ExportDeliveryDestination effective = settings.deliveryDestination.value_or(
      ExportDeliveryDestination::localFolder(settings.defaultExportDirectoryPath));
  const auto* api = std::get_if<ExternalAPIExportDestination>(&effective.value);
  form.deliveryKind = api ? ExportDeliveryKind::externalAPI : ExportDeliveryKind::localFolder;
  form.exportDirectory = settings.defaultExportDirectoryPath;
  if (form.exportDirectory && form.exportDirectory->empty()) form.exportDirectory.reset();
  if (api) {
    form.apiDestination = *api;
  } else if (settings.externalAPIDestination) {
    form.apiDestination = *settings.externalAPIDestination;
  }
  updateCustomHeaders();
  Q_EMIT deliveryChanged();
  Q_EMIT apiChanged();

  // Only whether a secret is stored: the value is dropped on the worker. The
  // keyring may wait on an unlock prompt, so never on the main thread.
  const auto store = m_workspace.services().credentialStore;
  ScreenContext* context = m_workspace.context();
  if (!store || !context) return;
  const quint64 check = ++m_secretCheck;
  const std::string credentialID = form.apiDestination.credentialID;
  QPointer<ExportDestinationPane> self(this);
  auto pending = std::make_shared<ScreenContext::PendingWork>(context->holdPendingWork());
  BackgroundExecutor().submit(
      [self, check, store, credentialID, pending = std::move(pending)]() mutable {
        bool hasSecret = false;
        try {
          const auto secret = store->readSecret(credentialID);
          hasSecret = secret && !secret->empty();
        } catch (const std::exception&) {
          // A keyring that cannot answer counts as no secret.
        }
        postToMainThread([self, check, hasSecret, pending = std::move(pending)] {
          if (!self || check != self->m_secretCheck) return;
          self->m_apiHasSavedSecret = hasSecret;
          Q_EMIT self->deliveryChanged();
        });
      });
}

ExportDestinationPane::DestinationSave ExportDestinationPane::saveDeliveryDestination() {
  const ExportFormState& form = m_workspace.form();
  const auto& credentialStore = m_workspace.services().credentialStore;
  DestinationSave result;
  ExportSettings settings = m_workspace.loadSettings();
  if (form.deliveryKind == ExportDeliveryKind::localFolder) {
    result.destination = ExportDeliveryDestination::localFolder(form.exportDirectory);
    settings.defaultExportDirectoryPath = form.exportDirectory;
  } else {
    ExternalAPIExportDestination cleaned;
    try {
      cleaned = form.apiDestination.validate();
    } catch (const ExternalAPIExportError& error) {
      result.error = error.description();
      return result;
    }
    result.destination = ExportDeliveryDestination::externalAPI(cleaned);
    settings.externalAPIDestination = cleaned;
    const std::string secret = trimmedWhitespace(m_apiSecretInput.toStdString());
    if (!secret.empty() && credentialStore)
      result.secret =
          ExportRunController::PendingSecret{credentialStore, secret, cleaned.credentialID};
  }
  settings.deliveryDestination = result.destination;
  std::string error;
  if (!settings.save(*m_workspace.services().preferences, &error)) {
    result.settingsError = tr("Export settings could not be saved: %1").arg(q(error)).toStdString();
    m_workspace.showNotice(q(result.settingsError));
  }
  return result;
}

// MARK: - Local folder

QString ExportDestinationPane::deliveryKind() const {
  return q(rawValue(m_workspace.form().deliveryKind));
}

void ExportDestinationPane::setDeliveryKind(const QString& raw) {
  const auto kind = raw == QLatin1String("externalAPI") ? ExportDeliveryKind::externalAPI
                                                        : ExportDeliveryKind::localFolder;
  if (kind == m_workspace.form().deliveryKind) return;
  m_workspace.form().deliveryKind = kind;
  m_workspace.destinationDidChange();
}

QString ExportDestinationPane::shownFolder(const std::optional<std::string>& path) const {
  const std::string folder = path ? *path : defaultExportFolder().string();
  return q(shortenedHomePath(folder, homeDirectory().string()));
}

bool ExportDestinationPane::hasChosenFolder() const {
  return m_workspace.form().exportDirectory.has_value();
}

QString ExportDestinationPane::folderName() const {
  const auto& directory = m_workspace.form().exportDirectory;
  if (!directory) return q(defaultExportFolder().filename().string());
  const std::filesystem::path path(*directory);
  const auto name = path.has_filename() ? path.filename() : path.parent_path().filename();
  return q(name.empty() ? *directory : name.string());
}

QString ExportDestinationPane::folderPath() const {
  return shownFolder(m_workspace.form().exportDirectory);
}
QString ExportDestinationPane::resetFolderTooltip() const {
  return tr("Reset to default (%1)").arg(shownFolder(std::nullopt));
}
QString ExportDestinationPane::chooserStartFolder() const {
  const auto& directory = m_workspace.form().exportDirectory;
  return q(directory ? *directory : defaultExportFolder().parent_path().string());
}

bool ExportDestinationPane::showSensitiveWarning() const {
  const ExportFormState& form = m_workspace.form();
  return form.deliveryKind == ExportDeliveryKind::externalAPI &&
         includesSensitiveSections(form.sectionSelection.sections);
}

void ExportDestinationPane::setExportDirectory(const QString& path) {
  if (path.isEmpty()) return;
  // A typed folder still being looked at is superseded by this one.
  ++m_typedFolderGeneration;
  m_folderError.clear();
  ExportSettings settings = m_workspace.loadSettings();
  settings.defaultExportDirectoryPath = path.toStdString();
  settings.deliveryDestination = ExportDeliveryDestination::localFolder(path.toStdString());
  const bool written = m_workspace.saveSettings(settings);
  m_workspace.form().exportDirectory = path.toStdString();
  m_workspace.form().deliveryKind = ExportDeliveryKind::localFolder;
  m_workspace.destinationDidChange();
  if (written) m_workspace.requestSnapshotWrite(1.0);
}

void ExportDestinationPane::resetExportDirectory() {
  ++m_typedFolderGeneration;
  m_folderError.clear();
  ExportSettings settings = m_workspace.loadSettings();
  settings.defaultExportDirectoryPath.reset();
  settings.deliveryDestination = ExportDeliveryDestination::localFolder(std::nullopt);
  const bool written = m_workspace.saveSettings(settings);
  m_workspace.form().exportDirectory.reset();
  m_workspace.form().deliveryKind = ExportDeliveryKind::localFolder;
  m_workspace.destinationDidChange();
  if (written) m_workspace.requestSnapshotWrite(1.0);
}

void ExportDestinationPane::submitTypedFolder(const QString& text) {
  const quint64 generation = ++m_typedFolderGeneration;
  auto check = std::make_shared<TypedFolderCheck>();
  // A typed path may sit on a slow or hung mount: looked at off the main thread.
  onWorker(
      this,
      [check, typed = text.toStdString()] {
        *check = checkTypedFolder(typed, homeDirectory().string());
      },
      [this, check, generation](const std::string& error) {
        if (generation != m_typedFolderGeneration) return;  // a newer one was typed
        if (check->path) {
          setExportDirectory(q(*check->path));
          return;
        }
        reportFolderProblem(q(error.empty() ? check->error : error));
      });
}

void ExportDestinationPane::reportFolderProblem(const QString& message) {
  m_folderError = message;
  Q_EMIT deliveryChanged();
}

// MARK: - File names

const QString& ExportDestinationPane::exportFilenameTemplate() const {
  return m_workspace.form().exportFilenameTemplate;
}
const QString& ExportDestinationPane::autoExportFilenameTemplate() const {
  return m_workspace.form().autoExportFilenameTemplate;
}

QString ExportDestinationPane::manualFilenameSuffix() const {
  return q(manualExportFilenameSuffix(selectedFormats(m_workspace.form().formats)));
}
QString ExportDestinationPane::autoFilenameSuffix() const {
  return q("." + fileExtension(m_workspace.form().formats.primary));
}
QString ExportDestinationPane::autoExportFileName() const {
  const ExportFormState& form = m_workspace.form();
  return q(kelvra::autoExportFileName(form.autoExportFilenameTemplate.toStdString(),
                                      form.formats.primary));
}

QString ExportDestinationPane::sanitizedFilename(const QString& text,
                                                 const QString& fallback) const {
  return q(ExportSettings::sanitizedFilename(text.toStdString(), fallback.toStdString()));
}

void ExportDestinationPane::commitExportFilenameTemplate(const QString& text) {
  QString& manual = m_workspace.form().exportFilenameTemplate;
  if (text == manual) return;
  manual = text;
  Q_EMIT deliveryChanged();
  persistFilenameTemplates();
}

void ExportDestinationPane::commitAutoExportFilenameTemplate(const QString& text) {
  QString& automatic = m_workspace.form().autoExportFilenameTemplate;
  if (text == automatic) return;
  automatic = text;
  // The automation pane names this file too.
  m_workspace.destinationDidChange();
  persistFilenameTemplates();
}

void ExportDestinationPane::persistFilenameTemplates() {
  const ExportFormState& form = m_workspace.form();
  ExportSettings settings = m_workspace.loadSettings();
  const std::string oldName =
      ExportSettings::sanitizedFilename(settings.autoSaveFilenameTemplate, kAutoFallback);
  settings.exportFilenameTemplate = sanitized(form.exportFilenameTemplate, kManualFallback);
  settings.autoSaveFilenameTemplate = sanitized(form.autoExportFilenameTemplate, kAutoFallback);
  m_workspace.saveSettings(settings);
  if (!form.isFormattedAutoExportEnabled) return;
  if (*settings.autoSaveFilenameTemplate != oldName) removeAutoExportFiles(oldName);
  m_workspace.requestSnapshotWrite(2.0);
}

void ExportDestinationPane::removeAutoExportFiles(const std::string& baseName) {
  const auto& directory = m_workspace.form().exportDirectory;
  const std::filesystem::path folder =
      directory ? std::filesystem::path(*directory) : defaultExportFolder();
  const auto preferences = m_workspace.services().preferences;
  BackgroundExecutor().submit([preferences, folder, baseName] {
    kelvra::removeAutoExportFiles(*preferences, folder, baseName);
  });
}

}  // namespace kelvra
