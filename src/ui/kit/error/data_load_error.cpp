#include "ui/kit/error/data_load_error.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kelvra::kit {

DataLoadError::DataLoadError(QObject* parent) : QObject(parent) {}

DataLoadError* DataLoadError::permissionDenied(const QString& path, QObject* parent) {
  auto* error = new DataLoadError(parent);
  error->m_permissionDenied = true;
  error->m_path = path;
  return error;
}

DataLoadError* DataLoadError::withMessage(const QString& message, QObject* parent) {
  auto* error = new DataLoadError(parent);
  error->m_message = message;
  return error;
}

void DataLoadError::setPermissionDenied(bool denied) {
  if (denied == m_permissionDenied) return;
  m_permissionDenied = denied;
  Q_EMIT changed();
}

void DataLoadError::setPath(const QString& path) {
  if (path == m_path) return;
  m_path = path;
  Q_EMIT changed();
}

void DataLoadError::setMessage(const QString& message) {
  if (message == m_message) return;
  m_message = message;
  Q_EMIT changed();
}

QString DataLoadError::permissionTitle() const { return QStringLiteral("File Access Required"); }

QString DataLoadError::permissionExplanation() const {
  // Linux has no privacy pane to send the user to: say which file and how.
  const QString file = m_path.isEmpty() ? QStringLiteral("a data file") : m_path;
  return QStringLiteral("Kelvra could not open ") + file +
         QStringLiteral(". Give your user read and write access to it and its folder (chmod u+rw, or sudo chown "
                        "if another user owns them). Click to open its folder.");
}

QString DataLoadError::folderPath() const {
  if (m_path.isEmpty()) return {};
  return QFileInfo(m_path).absolutePath();
}

void DataLoadError::openFolder() const {
  const QString folder = folderPath();
  if (folder.isEmpty()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace kelvra::kit
