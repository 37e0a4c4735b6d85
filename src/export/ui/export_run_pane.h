#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace kelvra {

class ExportsViewModel;

// The Run pane and the results card under every pane: what the next export
// will do, and the outcome of the last run of the shared ExportRunController.
class ExportRunPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The export workspace owns its panes.")
  Q_PROPERTY(QString runStatusTitle READ runStatusTitle NOTIFY runChanged)
  Q_PROPERTY(QString runSummary READ runSummary NOTIFY runChanged)
  Q_PROPERTY(QString runHint READ runHint NOTIFY runChanged)
  Q_PROPERTY(bool showResultsCard READ showResultsCard NOTIFY runChanged)
  Q_PROPERTY(bool showSuccessRow READ showSuccessRow NOTIFY runChanged)
  Q_PROPERTY(QString resultsTitle READ resultsTitle NOTIFY runChanged)
  Q_PROPERTY(QString resultsSubtitle READ resultsSubtitle NOTIFY runChanged)
  Q_PROPERTY(QString resultsEndpoint READ resultsEndpoint NOTIFY runChanged)
  Q_PROPERTY(bool canShowFiles READ canShowFiles NOTIFY runChanged)

 public:
  explicit ExportRunPane(ExportsViewModel& workspace);

  // Once, from the workspace's context: follows the run.
  void start();

  QString runStatusTitle() const;
  QString runSummary() const;
  QString runHint() const;
  bool showResultsCard() const;
  bool showSuccessRow() const;
  QString resultsTitle() const;
  QString resultsSubtitle() const;
  QString resultsEndpoint() const;
  bool canShowFiles() const;
  // Shows the exported local files in the file manager, all in one request.
  Q_INVOKABLE void showExportedFiles();

 Q_SIGNALS:
  void runChanged();

 private:
  ExportsViewModel& m_workspace;
};

}  // namespace kelvra
