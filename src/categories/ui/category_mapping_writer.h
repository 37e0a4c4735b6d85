#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/navigation_destination.h"
#include "ui/screen/screen_context.h"

namespace kelvra {

// One change of a mapping: assign `category` to the app, or remove the app's
// mapping when there is no category.
struct CategoryMappingChange {
  std::string appName;
  std::optional<std::string> category;
};

// A change the data service refused, with the error's text.
struct CategoryMappingFailure {
  std::string appName;
  std::string message;
};

// The mapping changes of one screen. Each batch runs on a worker in the
// screen's data-access scope, its changes one after another; batches run in
// the order they were asked for, so a removal never overtakes the assignment
// made just before it. A batch that was asked for completes even when the
// screen is gone; `done` then no longer runs. Each failure is logged once
// ("[Categories] …", the app and the error). Counts as pending work.
class CategoryMappingWriter : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(const std::vector<CategoryMappingFailure>&)>;

  CategoryMappingWriter(ScreenContext* context, NavigationDestination destination, QObject* parent);
  ~CategoryMappingWriter() override;

  // `done` runs on the main thread while this writer exists.
  void write(std::vector<CategoryMappingChange> changes, Done done);

 private:
  struct Queue;

  QPointer<ScreenContext> m_context;
  std::shared_ptr<Queue> m_queue;
};

}  // namespace kelvra
