#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "ui/screen/testing/dashboard_test_world.h"

namespace kelvra::testing {

// A screen context for the Qt Quick tests: the dashboards' reads answer at
// once with a small fixed period (five apps, one Monday-morning cell,
// reports and review data); navigation is recorded.
class DashboardsQmlTestWorld : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvra::ScreenContext* context READ context CONSTANT)
  Q_PROPERTY(QString lastDestination READ lastDestination)
  Q_PROPERTY(QString dateRange READ dateRange)

 public:
  explicit DashboardsQmlTestWorld(QObject* parent = nullptr);

  ScreenContext* context() const { return m_world.context.get(); }
  QString lastDestination() const;
  QString dateRange() const { return m_world.filter.dateRangeDescription(); }

 private:
  DashboardTestWorld m_world;
};

}  // namespace kelvra::testing
