#include "export/ui/export_run_controller.h"

#include <QPointer>

#include "base/data_access.h"
#include "base/log.h"
#include "base/qt/executors.h"
#include "export/settings/scheduled_export_runner.h"

namespace kelvra {

ExportRunController::ExportRunController(QObject* parent) : QObject(parent) {
  m_progress.setObserver([this] { Q_EMIT progressChanged(); });
}

ExportRunController::~ExportRunController() {
  // A run still going stops at its next check; its outcome has no one to go to.
  if (m_stop) m_stop->request_stop();
}

void ExportRunController::reset() {
  m_isExporting = true;
  m_showSuccess = false;
  m_showError = false;
  m_wasCancelled = false;
  m_results.clear();
  m_progress.reset();
}

bool ExportRunController::startFailed(const std::string& message) {
  if (m_isExporting) return false;
  reset();
  ++m_run;
  m_errorMessage = QString::fromStdString(message);
  m_showError = true;
  m_isExporting = false;
  Q_EMIT stateChanged();
  return true;
}

bool ExportRunController::start(Job job) {
  if (m_isExporting) return false;
  reset();
  const quint64 run = ++m_run;
  m_stop.emplace();
  Q_EMIT stateChanged();

  QPointer<ExportRunController> self(this);
  const std::stop_token cancelled = m_stop->get_token();
  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::exportData), [&] {
    BackgroundExecutor().submit([self, run, cancelled, job = std::move(job)]() mutable {
      Outcome outcome;
      ExportProgressSink sink;
      sink.isCancelled = [cancelled] { return cancelled.stop_requested(); };
      sink.cancellation = cancelled;
      sink.update = [self, run](int current, int total) {
        postToMainThread([self, run, current, total] {
          if (!self || self->m_run != run || !self->m_isExporting) return;
          self->m_progress.setTotalRows(total);
          self->m_progress.setCurrentRow(current);
        });
      };
      try {
        if (job.secret) {
          checkSecretIsStorable(job.secret->secret);
          job.secret->store->saveSecret(job.secret->secret, job.secret->credentialID);
          const QString credentialID = QString::fromStdString(job.secret->credentialID);
          postToMainThread([self, credentialID] {
            if (self) Q_EMIT self->secretStored(credentialID);
          });
        }
        const FilterSnapshot filters =
            finishExportSnapshot(job.snapshot, job.filters, job.dataService.get());
        if (cancelled.stop_requested()) throw ExportCancelledError();
        outcome.results = job.coordinator->runExport(job.request, job.formats, filters,
                                                     job.settings, job.destination, &sink);
      } catch (const ExportCancelledError&) {
        outcome.cancelled = true;
      } catch (const std::exception& error) {
        outcome.error = userFacingDescription(error);
      }
      postToMainThread([self, run, outcome = std::move(outcome)]() mutable {
        if (self) self->finish(run, std::move(outcome));
      });
    });
  });
  return true;
}

void ExportRunController::finish(quint64 run, Outcome outcome) {
  if (run != m_run || !m_isExporting) return;
  if (outcome.cancelled) {
    logLine("ExportsView", "Export cancelled");
    m_progress.setCancelled(true);
    m_wasCancelled = true;
  } else if (outcome.error) {
    // The text is shown, not logged: it can carry an endpoint or a server's reply.
    logLine("ExportsView", "Export failed", LogLevel::Error);
    m_errorMessage = QString::fromStdString(*outcome.error);
    m_showError = true;
  } else {
    m_results = std::move(outcome.results);
    m_progress.markComplete();
    m_showSuccess = true;
  }
  m_isExporting = false;
  m_stop.reset();
  Q_EMIT stateChanged();
}

void ExportRunController::cancel() {
  if (!m_isExporting || !m_stop || m_progress.isCancelled()) return;
  m_stop->request_stop();
  m_progress.setCancelled(true);
  Q_EMIT stateChanged();
}

void ExportRunController::reportFailure(const std::string& message) {
  if (m_isExporting) return;
  m_errorMessage = QString::fromStdString(message);
  m_showError = true;
  Q_EMIT stateChanged();
}

void ExportRunController::dismissError() {
  if (!m_showError) return;
  m_showError = false;
  Q_EMIT stateChanged();
}

}  // namespace kelvra
