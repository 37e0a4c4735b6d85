#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "store/models.h"

namespace kelvra {

// One session of the details timeline, its texts made on the worker.
struct TimelineRow {
  QString appName;    // stored name; the view shows it through the name rule
  QString startText;  // "HH:mm", local time
  QString endText;
  QString durationText;
  double durationSeconds = 0;
  double startSeconds = 0;  // identity with the app and the duration
};

// The loaded sessions, oldest first. Session ids are fresh on every read,
// so rows are matched by start, app and duration: a longer page that begins
// with the same sessions only inserts the new ones below (the list keeps
// its scroll position), and a refresh that changes a few rows touches only
// those from the first difference on.
class DetailsTimelineModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The details view model owns its timeline.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    AppNameRole = Qt::UserRole + 1,
    StartTextRole,
    EndTextRole,
    DurationTextRole,
    DurationSecondsRole,
    IsLastRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int count() const { return static_cast<int>(m_rows.size()); }
  const QList<TimelineRow>& rows() const { return m_rows; }
  void replace(QList<TimelineRow> rows);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  QList<TimelineRow> m_rows;
};

}  // namespace kelvra
