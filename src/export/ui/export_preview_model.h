#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "export/kelvra_export_preview.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

class ExportsViewModel;

// The preview sheet: the files the current export would write, built on a
// worker ("ExportsView.buildPreview"); a newer build or Done drops and
// cancels the older one. Copy marks the newest copied file for a moment.
class ExportPreviewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The export workspace owns its preview.")
  Q_PROPERTY(bool showPreview READ showPreview WRITE setShowPreview NOTIFY previewChanged)
  Q_PROPERTY(bool isLoadingPreview READ isLoadingPreview NOTIFY previewChanged)
  Q_PROPERTY(bool hasPreviewError READ hasPreviewError NOTIFY previewChanged)
  Q_PROPERTY(QString previewErrorMessage READ previewErrorMessage NOTIFY previewChanged)
  // [{id, filename, formatName, sizeLabel, content, isTruncated, truncationNote}]
  Q_PROPERTY(QVariantList previewFiles READ previewFiles NOTIFY previewChanged)
  Q_PROPERTY(QStringList previewWarnings READ previewWarnings NOTIFY previewChanged)
  Q_PROPERTY(QString previewSummaryLine READ previewSummaryLine NOTIFY previewChanged)
  Q_PROPERTY(QString previewSubtitle READ previewSubtitle NOTIFY formChanged)
  Q_PROPERTY(QString previewFileSymbol READ previewFileSymbol NOTIFY formChanged)
  Q_PROPERTY(QString copiedPreviewFileID READ copiedPreviewFileID NOTIFY previewChanged)

 public:
  // Copy feedback lasts this long after the newest copy of a file.
  static constexpr int kCopiedFeedbackMs = 1400;

  explicit ExportPreviewModel(ExportsViewModel& workspace);
  ~ExportPreviewModel() override;

  // Once, from the workspace's context: the build's load lane.
  void start();

  bool showPreview() const { return m_showPreview; }
  // Closing the sheet cancels a build still going.
  void setShowPreview(bool shown);
  bool isLoadingPreview() const { return m_isLoadingPreview; }
  bool hasPreviewError() const { return m_previewErrorMessage.has_value(); }
  QString previewErrorMessage() const {
    return QString::fromStdString(m_previewErrorMessage.value_or(""));
  }
  QVariantList previewFiles() const;
  QStringList previewWarnings() const;
  QString previewSummaryLine() const;
  QString previewSubtitle() const;
  QString previewFileSymbol() const;
  QString copiedPreviewFileID() const { return m_copiedPreviewFileID; }
  Q_INVOKABLE void buildPreview();
  Q_INVOKABLE void copyPreviewFile(const QString& id);

  const std::optional<KelvraExportPreview>& exportPreview() const { return m_exportPreview; }

 Q_SIGNALS:
  void previewChanged();
  // The formats changed: the subtitle and the file symbol follow.
  void formChanged();
  // A build started or ended: the sidebar's actions follow.
  void loadingChanged();

 private:
  void setPreviewLoading(bool loading);

  ExportsViewModel& m_workspace;
  bool m_showPreview = false;
  bool m_isLoadingPreview = false;
  std::optional<KelvraExportPreview> m_exportPreview;
  std::optional<std::string> m_previewErrorMessage;
  QString m_copiedPreviewFileID;
  quint64 m_copyGeneration = 0;
  std::shared_ptr<std::atomic<bool>> m_previewCancel;
  std::unique_ptr<ScreenLoadRunner> m_previewLoad;
};

}  // namespace kelvra
