#include "export/ui/export_preview_model.h"

#include <QTimer>
#include <QVariantMap>
#include <exception>
#include <stdexcept>
#include <utility>

#include "export/settings/scheduled_export_runner.h"
#include "export/ui/export_pane_support.h"
#include "export/ui/exports_view_model.h"

namespace kelvra {

using export_panes::q;

ExportPreviewModel::ExportPreviewModel(ExportsViewModel& workspace)
    : QObject(&workspace), m_workspace(workspace) {
  connect(&workspace, &ExportsViewModel::formChanged, this, &ExportPreviewModel::formChanged);
}

ExportPreviewModel::~ExportPreviewModel() {
  if (m_previewCancel) m_previewCancel->store(true);
}

void ExportPreviewModel::start() {
  m_previewLoad = std::make_unique<ScreenLoadRunner>(
      m_workspace.context(), NavigationDestination::exportData, "ExportsView.buildPreview", this);
}

void ExportPreviewModel::setShowPreview(bool shown) {
  if (shown == m_showPreview) return;
  m_showPreview = shown;
  if (!shown && m_isLoadingPreview) {
    // Done while a build runs: stop it at its next section, drop its result.
    if (m_previewCancel) m_previewCancel->store(true);
    m_previewLoad->cancel();
    setPreviewLoading(false);
  }
  Q_EMIT previewChanged();
}

void ExportPreviewModel::setPreviewLoading(bool loading) {
  if (loading == m_isLoadingPreview) return;
  m_isLoadingPreview = loading;
  Q_EMIT previewChanged();
  Q_EMIT loadingChanged();
}

void ExportPreviewModel::buildPreview() {
  if (!m_previewLoad || !m_workspace.context()) return;
  if (m_previewCancel) m_previewCancel->store(true);
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  m_previewCancel = cancelled;
  m_previewErrorMessage.reset();
  m_exportPreview.reset();
  m_copiedPreviewFileID.clear();
  setPreviewLoading(true);
  Q_EMIT previewChanged();

  const CombinedExportRequest request = m_workspace.combinedExportRequest();
  const std::vector<ExportFormat> formats = selectedFormats(m_workspace.form().formats);
  const FilterSnapshot base = m_workspace.exportSnapshotBase();
  const ExportFilterChoice choice = m_workspace.filterChoice();
  const ExportSettings settings = m_workspace.loadSettings();
  m_previewLoad->request(
      "",
      [request, formats, base, choice, settings, cancelled](const ScreenEnvironment& environment) {
        if (!environment.exportCoordinator)
          throw std::runtime_error("Exports are not available here.");
        const FilterSnapshot filters =
            finishExportSnapshot(base, choice, environment.dataService.get());
        ExportProgressSink sink;
        sink.isCancelled = [cancelled] { return cancelled->load(); };
        // The record is dropped once its texts are made.
        const auto [record, baseName] =
            environment.exportCoordinator->buildCombinedExport(request, filters, settings, &sink);
        return makeExportPreview(record, formats, baseName);
      },
      [this](LoadResult<KelvraExportPreview> result) {
        if (result.ok()) {
          m_exportPreview = std::move(result.value());
        } else {
          std::string message = result.errorMessage();
          try {
            std::rethrow_exception(result.error());
          } catch (const std::exception& error) {
            message = userFacingDescription(error);
          } catch (...) {
          }
          m_previewErrorMessage = message;
        }
        setPreviewLoading(false);
        Q_EMIT previewChanged();
      });
}

QVariantList ExportPreviewModel::previewFiles() const {
  QVariantList files;
  if (!m_exportPreview) return files;
  for (const auto& file : m_exportPreview->files) {
    QVariantMap map;
    map.insert(QStringLiteral("id"), q(file.id));
    map.insert(QStringLiteral("filename"), q(file.filename));
    map.insert(QStringLiteral("formatName"), q(file.formatName));
    map.insert(QStringLiteral("sizeLabel"), q(file.sizeLabel));
    map.insert(QStringLiteral("content"), q(file.content));
    map.insert(QStringLiteral("isTruncated"), file.isTruncated);
    map.insert(QStringLiteral("truncationNote"),
               file.isTruncated ? tr("Preview is showing the start and end of a %1 file. %2 is "
                                     "omitted from the middle.")
                                      .arg(q(file.originalSizeLabel), q(file.omittedSizeLabel))
                                : QString());
    files.append(map);
  }
  return files;
}

QStringList ExportPreviewModel::previewWarnings() const {
  QStringList warnings;
  if (m_exportPreview)
    for (const auto& warning : m_exportPreview->warnings) warnings.append(q(warning));
  return warnings;
}

QString ExportPreviewModel::previewSummaryLine() const {
  const int files = m_exportPreview ? static_cast<int>(m_exportPreview->files.size()) : 0;
  const int sections = m_workspace.sectionCount();
  return tr("%1 file%2").arg(files).arg(files == 1 ? QString() : QStringLiteral("s")) +
         QStringLiteral(" \u2022 ") +
         tr("%1 section%2").arg(sections).arg(sections == 1 ? QString() : QStringLiteral("s")) +
         QStringLiteral(" \u2022 ") + m_workspace.dateRangeSummary();
}

QString ExportPreviewModel::previewSubtitle() const {
  return tr("Expected %1 output for the current export settings.").arg(m_workspace.formatsList());
}

QString ExportPreviewModel::previewFileSymbol() const {
  const auto formats = selectedFormats(m_workspace.form().formats);
  return formats.size() == 1 ? q(formatSymbol(formats.front())) : QStringLiteral("doc.text");
}

void ExportPreviewModel::copyPreviewFile(const QString& id) {
  ScreenContext* context = m_workspace.context();
  if (!m_exportPreview || !context) return;
  for (const auto& file : m_exportPreview->files) {
    if (q(file.id) != id) continue;
    context->copyToClipboard(q(file.content));
    m_copiedPreviewFileID = id;
    const quint64 copy = ++m_copyGeneration;
    Q_EMIT previewChanged();
    // Only the newest copy clears the mark; an older timer leaves it alone.
    QTimer::singleShot(kCopiedFeedbackMs, this, [this, copy] {
      if (copy != m_copyGeneration || m_copiedPreviewFileID.isEmpty()) return;
      m_copiedPreviewFileID.clear();
      Q_EMIT previewChanged();
    });
    return;
  }
}

}  // namespace kelvra
