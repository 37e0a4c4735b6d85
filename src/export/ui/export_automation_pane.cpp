#include "export/ui/export_automation_pane.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <chrono>

#include "export/settings/scheduled_export_runner.h"
#include "export/settings/scheduled_export_runner_service.h"
#include "export/ui/export_delivery.h"
#include "export/ui/export_pane_support.h"
#include "export/ui/exports_view_model.h"

namespace kelvra {

using export_panes::kAutoFallback;
using export_panes::onWorker;
using export_panes::q;

ExportAutomationPane::ExportAutomationPane(ExportsViewModel& workspace)
    : QObject(&workspace), m_workspace(workspace) {
  connect(&workspace, &ExportsViewModel::formChanged, this,
          &ExportAutomationPane::automationChanged);
  connect(&workspace, &ExportsViewModel::destinationChanged, this,
          &ExportAutomationPane::automationChanged);
}

ExportAutomationPane::~ExportAutomationPane() {
  if (const auto& store = m_workspace.services().scheduleStore) store->setObserver({});
}

void ExportAutomationPane::start() {
  const auto& services = m_workspace.services();
  if (services.scheduleStore)
    services.scheduleStore->setObserver([this] { Q_EMIT automationChanged(); });
  if (auto* runner = services.scheduleRunner.get()) {
    connect(runner, &ScheduledExportRunnerService::runStarted, this,
            &ExportAutomationPane::automationChanged);
    connect(runner, &ScheduledExportRunnerService::runFinished, this,
            &ExportAutomationPane::automationChanged);
  }
}

void ExportAutomationPane::hydrate() {
  const ExportSettings settings = m_workspace.loadSettings();
  const auto& store = m_workspace.services().scheduleStore;
  ExportAutomationFormState state;
  const auto* schedule = store ? &store->schedule() : nullptr;
  if (schedule && *schedule) {
    state.selectedFormat = (*schedule)->format;
    state.sectionSelection = (*schedule)->sections;
    state.scheduleHour = (*schedule)->hour;
    state.scheduleMinute = (*schedule)->minute;
    state.scheduleRange = (*schedule)->relativeDateRange;
  } else {
    state.selectedFormat = settings.autoSaveExportFormat.value_or(ExportFormat::csv);
    state.sectionSelection =
        settings.autoSaveExportSections.value_or(ExportSectionSelection{generalSections()});
    state.scheduleHour = 8;
    state.scheduleMinute = 0;
    state.scheduleRange = settings.autoSaveRelativeDateRange.value_or(RelativeDateRange::today);
  }
  state.exportMode = modeForSections(state.sectionSelection.sections);
  m_workspace.form().isFormattedAutoExportEnabled =
      settings.autoSaveFormattedExportEnabled.value_or(false);
  applyAutomationFormState(state);
  m_hydratedAutomationState = state;
  Q_EMIT automationChanged();
}

void ExportAutomationPane::applyAutomationFormState(const ExportAutomationFormState& state) {
  ExportFormState& form = m_workspace.form();
  form.scheduleHour = state.scheduleHour;
  form.scheduleMinute = state.scheduleMinute;
  form.scheduleRange = state.scheduleRange;
  ExportFormatSelection formats = form.formats;
  formats.primary = state.selectedFormat;
  formats.additional.erase(state.selectedFormat);
  m_workspace.configure()->setFormats(formats, false);
  form.mode = state.exportMode;
  m_workspace.configure()->setSectionSelection(state.sectionSelection.sections, false);
}

ExportAutomationFormState ExportAutomationPane::automationFormState() const {
  const ExportFormState& form = m_workspace.form();
  return {form.formats.primary, form.sectionSelection, form.mode,
          form.scheduleHour,    form.scheduleMinute,   form.scheduleRange};
}

bool ExportAutomationPane::isFormattedAutoExportEnabled() const {
  return m_workspace.form().isFormattedAutoExportEnabled;
}
int ExportAutomationPane::scheduleHour() const {
  return m_workspace.form().scheduleHour;
}
int ExportAutomationPane::scheduleMinute() const {
  return m_workspace.form().scheduleMinute;
}
RelativeDateRange ExportAutomationPane::scheduleRange() const {
  return m_workspace.form().scheduleRange;
}
QString ExportAutomationPane::scheduleRangeValue() const {
  return q(rawValue(m_workspace.form().scheduleRange));
}

void ExportAutomationPane::setScheduleRange(RelativeDateRange range) {
  if (range == m_workspace.form().scheduleRange) return;
  m_workspace.form().scheduleRange = range;
  Q_EMIT automationChanged();
  persistAutomationSettings(false, false, std::nullopt);
}

bool ExportAutomationPane::persistAutomationSettings(bool force, bool enableLiveAutoExport,
                                                     std::optional<bool> liveAutoExportEnabled) {
  ExportFormState& form = m_workspace.form();
  const ExportAutomationFormState current = automationFormState();
  const ExportSettings stored = m_workspace.loadSettings();
  const AutomationSaveDecision decision = decideAutomationSave(
      force, enableLiveAutoExport, liveAutoExportEnabled, form.isFormattedAutoExportEnabled,
      m_hydratedAutomationState, current, stored.autoSaveFormattedExportEnabled);
  bool written = true;
  if (decision.save) {
    ExportSettings settings = stored;
    settings.autoSaveExportFormat = current.selectedFormat;
    settings.autoSaveExportSections = current.sectionSelection;
    settings.autoSaveRelativeDateRange = current.scheduleRange;
    if (!settings.autoSaveFilenameTemplate) settings.autoSaveFilenameTemplate = kAutoFallback;
    settings.autoSaveFormattedExportEnabled = decision.enabled;
    written = m_workspace.saveSettings(settings);
  }
  // The screen keeps what the user set even when the write failed.
  form.isFormattedAutoExportEnabled = decision.enabled;
  m_hydratedAutomationState = current;
  Q_EMIT automationChanged();
  if (decision.enabled && written) m_workspace.requestSnapshotWrite(1.0);
  return written;
}

// MARK: - Texts

bool ExportAutomationPane::hasSchedule() const {
  const auto& store = m_workspace.services().scheduleStore;
  return store && store->schedule().has_value();
}

bool ExportAutomationPane::scheduleEnabled() const {
  return hasSchedule() && m_workspace.services().scheduleStore->schedule()->isEnabled;
}

QString ExportAutomationPane::scheduleButtonTitle() const {
  return hasSchedule() ? tr("Update Schedule") : tr("Schedule This Export");
}

QString ExportAutomationPane::automationNote() const {
  return q(kelvra::automationNote(m_workspace.form().deliveryKind, hasSchedule(),
                                  m_workspace.destination()->autoExportFileName().toStdString()));
}

QString ExportAutomationPane::liveAutoExportStateText() const {
  if (!isFormattedAutoExportEnabled())
    return tr("Off. Existing auto-export files are left in place but will not be refreshed.");
  return tr("Maintains %1 locally with the selected format, sections, and date range.")
      .arg(m_workspace.destination()->autoExportFileName());
}

QString ExportAutomationPane::liveAutoExportStatusLine() const {
  const ExportFormState& form = m_workspace.form();
  ExportDestinationPane* destination = m_workspace.destination();
  return q(
      kelvra::liveAutoExportStatusLine(form.sectionSelection.sections.size(), form.scheduleRange,
                                       destination->shownFolder(form.exportDirectory).toStdString(),
                                       destination->autoExportFileName().toStdString()));
}

bool ExportAutomationPane::showRawInputWarning() const {
  const auto& sections = m_workspace.form().sectionSelection.sections;
  return isFormattedAutoExportEnabled() &&
         (std::find(sections.begin(), sections.end(), ExportSection::inputRawKeystrokes) !=
              sections.end() ||
          std::find(sections.begin(), sections.end(), ExportSection::inputRawMouseEvents) !=
              sections.end());
}

QVariantList ExportAutomationPane::scheduleRangeOptions() {
  QVariantList options;
  for (const auto range : kelvra::scheduleRangeOptions())
    options.append(QVariantMap{{QStringLiteral("value"), q(rawValue(range))},
                               {QStringLiteral("title"), q(displayName(range))}});
  return options;
}

QString ExportAutomationPane::scheduleDescriptionLine() const {
  if (!hasSchedule()) return {};
  const auto& schedule = *m_workspace.services().scheduleStore->schedule();
  return q(schedule.description() + " \u00b7 " + displayName(schedule.relativeDateRange));
}

bool ExportAutomationPane::hasLastRun() const {
  return hasSchedule() && m_workspace.services().scheduleStore->schedule()->lastRunAt;
}

bool ExportAutomationPane::lastRunSucceeded() const {
  return hasSchedule() && m_workspace.services().scheduleStore->schedule()->lastRunSuccess == true;
}

QString ExportAutomationPane::lastRunText() const {
  if (!hasLastRun()) return tr("No runs yet");
  const auto& schedule = *m_workspace.services().scheduleStore->schedule();
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(schedule.lastRunAt->time_since_epoch())
          .count());
  QString text = tr("Last run %1")
                     .arg(m_workspace.locale().mediumDate(at.date()) + QStringLiteral(", ") +
                          QLocale().toString(at.time(), QLocale::ShortFormat));
  if (schedule.lastRunError) text += QStringLiteral(" \u2014 ") + q(*schedule.lastRunError);
  return text;
}

bool ExportAutomationPane::isRunningScheduleNow() const {
  const auto& runner = m_workspace.services().scheduleRunner;
  return runner && runner->isRunning();
}

// MARK: - Edits

void ExportAutomationPane::setLiveAutoExportEnabled(bool enabled) {
  bool& current = m_workspace.form().isFormattedAutoExportEnabled;
  const bool previous = current;
  current = enabled;
  if (!persistAutomationSettings(true, false, enabled)) {
    // Not stored: the switch shows what is in force.
    m_workspace.form().isFormattedAutoExportEnabled = previous;
    Q_EMIT automationChanged();
  }
}

void ExportAutomationPane::setScheduleEnabled(bool enabled) {
  if (!hasSchedule()) return;
  auto& store = *m_workspace.services().scheduleStore;
  const auto previous = store.schedule();
  if (!store.setEnabled(enabled)) {
    store.setSchedule(previous);
    m_workspace.showNotice(tr("The schedule could not be saved: %1").arg(q(store.lastSaveError())));
  }
  Q_EMIT automationChanged();
}

void ExportAutomationPane::setScheduleTime(int hour, int minute) {
  ExportFormState& form = m_workspace.form();
  hour = std::clamp(hour, 0, 23);
  minute = std::clamp(minute, 0, 59);
  if (hour == form.scheduleHour && minute == form.scheduleMinute) return;
  form.scheduleHour = hour;
  form.scheduleMinute = minute;
  Q_EMIT automationChanged();
}

void ExportAutomationPane::setScheduleRangeRaw(const QString& raw) {
  if (const auto range = relativeDateRangeFromRaw(raw.toStdString())) setScheduleRange(*range);
}

void ExportAutomationPane::saveSchedule() {
  ExportDestinationPane* destinationPane = m_workspace.destination();
  ExportRunController* run = m_workspace.run();
  if (!m_workspace.services().scheduleStore || destinationPane->isSecretBusy()) return;
  ExportDestinationPane::DestinationSave saved = destinationPane->saveDeliveryDestination();
  const std::string error = !saved.destination ? saved.error : saved.settingsError;
  if (!error.empty()) {
    if (run) run->reportFailure(error);
    return;
  }
  if (!saved.secret) return continueSchedule(*saved.destination);
  destinationPane->setSecretBusy(true);
  auto secret = *saved.secret;
  const ExportDeliveryDestination destination = *saved.destination;
  onWorker(
      this,
      [secret] {
        checkSecretIsStorable(secret.secret);
        secret.store->saveSecret(secret.secret, secret.credentialID);
      },
      [this, destination](const std::string& failure) {
        ExportDestinationPane* destinationPane = m_workspace.destination();
        destinationPane->setSecretBusy(false);
        if (!failure.empty()) {
          if (ExportRunController* run = m_workspace.run()) run->reportFailure(failure);
          return;
        }
        destinationPane->secretStored();
        continueSchedule(destination);
      });
}

void ExportAutomationPane::continueSchedule(const ExportDeliveryDestination& destination) {
  const ExportFormState& form = m_workspace.form();
  auto& store = *m_workspace.services().scheduleStore;
  const auto previous = store.schedule();
  store.setSchedule(dailySchedule(form.scheduleHour, form.scheduleMinute, form.formats.primary,
                                  form.sectionSelection, form.scheduleRange, destination));
  if (!store.save()) {
    const std::string reason = store.lastSaveError();
    store.setSchedule(previous);
    m_workspace.showNotice(tr("The schedule could not be saved: %1").arg(q(reason)));
    return;
  }
  persistAutomationSettings(false, true, std::nullopt);
}

void ExportAutomationPane::runScheduleNow() {
  const auto& runner = m_workspace.services().scheduleRunner;
  if (!runner || isRunningScheduleNow()) return;
  runner->runNow();
  Q_EMIT automationChanged();
}

void ExportAutomationPane::removeSchedule() {
  if (!hasSchedule()) return;
  auto& store = *m_workspace.services().scheduleStore;
  const auto previous = store.schedule();
  if (!store.clear()) {
    // Still on disk, it would come back and run after a restart: say so.
    const std::string reason = store.lastSaveError();
    store.setSchedule(previous);
    m_workspace.showNotice(tr("The schedule could not be removed: %1").arg(q(reason)));
  }
  Q_EMIT automationChanged();
}

}  // namespace kelvra
