#include "export/ui/export_run_pane.h"

#include <QStringList>

#include "export/ui/export_delivery.h"
#include "export/ui/export_pane_support.h"
#include "export/ui/exports_view_model.h"

namespace kelvra {

using export_panes::q;

ExportRunPane::ExportRunPane(ExportsViewModel& workspace)
    : QObject(&workspace), m_workspace(workspace) {
  // What the next export will do follows the whole form.
  connect(&workspace, &ExportsViewModel::formChanged, this, &ExportRunPane::runChanged);
  connect(&workspace, &ExportsViewModel::filterChoiceChanged, this, &ExportRunPane::runChanged);
  connect(&workspace, &ExportsViewModel::destinationChanged, this, &ExportRunPane::runChanged);
}

void ExportRunPane::start() {
  ExportRunController* run = m_workspace.run();
  if (!run) return;
  connect(run, &ExportRunController::stateChanged, this, &ExportRunPane::runChanged);
  connect(run, &ExportRunController::progressChanged, this, &ExportRunPane::runChanged);
}

QString ExportRunPane::runStatusTitle() const {
  const ExportRunController* run = m_workspace.run();
  return run && run->isExporting() ? tr("Export in Progress") : tr("Ready to Export");
}

QString ExportRunPane::runSummary() const {
  const ExportFormState& form = m_workspace.form();
  return q(kelvra::runSummary(form.sectionSelection.sections.size(),
                              selectedFormats(form.formats).size(),
                              m_workspace.filters()->selectedPreset(), form.selectedApps.size(),
                              form.selectedCategories.size(), form.deliveryKind));
}

QString ExportRunPane::runHint() const {
  return m_workspace.form().deliveryKind == ExportDeliveryKind::externalAPI
             ? tr("Use the Export button in the sidebar to deliver this export to the configured "
                  "API.")
             : tr("Use the Export button in the sidebar to create the file.");
}

bool ExportRunPane::showResultsCard() const {
  const ExportRunController* run = m_workspace.run();
  return run && !run->isExporting() &&
         (run->showSuccess() || run->showError() || run->wasCancelled());
}

bool ExportRunPane::showSuccessRow() const {
  const ExportRunController* run = m_workspace.run();
  return run && run->showSuccess() && !run->lastDeliveryResults().empty();
}

QString ExportRunPane::resultsTitle() const {
  const ExportRunController* run = m_workspace.run();
  return run ? q(deliverySummary(run->lastDeliveryResults()).title) : QString();
}
QString ExportRunPane::resultsSubtitle() const {
  const ExportRunController* run = m_workspace.run();
  return run ? q(deliverySummary(run->lastDeliveryResults()).subtitle) : QString();
}
QString ExportRunPane::resultsEndpoint() const {
  const ExportRunController* run = m_workspace.run();
  return run ? q(deliverySummary(run->lastDeliveryResults()).endpoint.value_or("")) : QString();
}
bool ExportRunPane::canShowFiles() const {
  const ExportRunController* run = m_workspace.run();
  return run && !deliverySummary(run->lastDeliveryResults()).localFiles.empty();
}

void ExportRunPane::showExportedFiles() {
  const ExportRunController* run = m_workspace.run();
  ScreenContext* context = m_workspace.context();
  if (!run || !context || !context->fileRevealer()) return;
  QStringList paths;
  for (const auto& file : deliverySummary(run->lastDeliveryResults()).localFiles)
    paths.append(q(file));
  if (!paths.isEmpty()) context->fileRevealer()->reveal(paths, {});
}

}  // namespace kelvra
