#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kelvra::kit {

// What a data screen shows when its load failed: a permission failure on a
// named file (with how to grant access) or any other error's text. Screens
// build it from the error their load threw.
class DataLoadError : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool isPermissionDenied READ isPermissionDenied WRITE setPermissionDenied NOTIFY changed)
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY changed)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
  Q_PROPERTY(QString permissionTitle READ permissionTitle CONSTANT)
  Q_PROPERTY(QString permissionExplanation READ permissionExplanation NOTIFY changed)
  Q_PROPERTY(QString folderPath READ folderPath NOTIFY changed)

 public:
  explicit DataLoadError(QObject* parent = nullptr);

  static DataLoadError* permissionDenied(const QString& path, QObject* parent = nullptr);
  static DataLoadError* withMessage(const QString& message, QObject* parent = nullptr);

  bool isPermissionDenied() const { return m_permissionDenied; }
  void setPermissionDenied(bool denied);
  QString path() const { return m_path; }
  void setPath(const QString& path);
  QString message() const { return m_message; }
  void setMessage(const QString& message);

  QString permissionTitle() const;
  QString permissionExplanation() const;
  // The folder that holds the unreadable file.
  QString folderPath() const;

  // Opens the folder in the file manager; the outcome is not reported.
  Q_INVOKABLE void openFolder() const;

 Q_SIGNALS:
  void changed();

 private:
  bool m_permissionDenied = false;
  QString m_path;
  QString m_message;
};

}  // namespace kelvra::kit
