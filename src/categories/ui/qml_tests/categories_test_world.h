#pragma once

#include <QObject>

#include "categories/ui/categories_test_support.h"

namespace kelvra::testing {

// A screen context for the Qt Quick tests: three apps, two of them mapped,
// answered at once; writes succeed and are counted.
class CategoriesQmlTestWorld : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvra::ScreenContext* context READ context CONSTANT)

 public:
  explicit CategoriesQmlTestWorld(QObject* parent = nullptr);

  ScreenContext* context() const { return m_world.context.get(); }
  Q_INVOKABLE int writeCount() const;

 private:
  CategoryTestWorld m_world;
};

}  // namespace kelvra::testing
