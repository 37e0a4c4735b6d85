#include "categories/ui/category_mapping_writer.h"

#include <deque>
#include <exception>
#include <stdexcept>

#include "base/log.h"
#include "base/qt/executors.h"
#include "store/screen_time_data_error.h"

namespace kelvra {
namespace {

// One line: the store's description without its recovery suggestion.
std::string failureText(std::exception_ptr error) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const ScreenTimeDataError& store) {
    text = store.description();
  } catch (const std::exception& other) {
    text = other.what();
  } catch (...) {
  }
  return text.empty() ? std::string("Unknown error") : text;
}

}  // namespace

// Shared with the batch on its worker, so the queue outlives the screen
// until its last batch has run.
// Its types are its own, not the anonymous namespace's: a member of such a
// type makes GCC warn (-Wsubobject-linkage) once a unity batch includes this
// file.
struct CategoryMappingWriter::Queue {
  struct Batch {
    std::shared_ptr<ScreenTimeDataServing> service;
    std::vector<CategoryMappingChange> changes;
    std::function<void(const std::vector<CategoryMappingFailure>&)> done;
    std::shared_ptr<ScreenContext::PendingWork> pending;
  };

  DataAccessScope scope;
  std::deque<Batch> waiting;
  bool running = false;

  explicit Queue(DataAccessScope scope) : scope(std::move(scope)) {}

  static void pump(const std::shared_ptr<Queue>& queue) {
    if (queue->running || queue->waiting.empty()) return;
    queue->running = true;
    auto batch = std::make_shared<Batch>(std::move(queue->waiting.front()));
    queue->waiting.pop_front();
    DataAccessContext::withScope(queue->scope, [&] {
      BackgroundExecutor().submit([queue, batch] {
        auto failures = std::make_shared<std::vector<CategoryMappingFailure>>();
        for (const CategoryMappingChange& change : batch->changes) {
          try {
            if (!batch->service) throw std::runtime_error("No screen-time data service.");
            if (change.category) {
              batch->service->setCategoryMapping(change.appName, *change.category);
            } else {
              batch->service->removeCategoryMapping(change.appName);
            }
          } catch (...) {
            failures->push_back({change.appName, failureText(std::current_exception())});
          }
        }
        batch->service.reset();
        postToMainThread([queue, batch, failures] {
          for (const CategoryMappingFailure& failure : *failures) {
            logLine("Categories", "Could not change the category of " + failure.appName + ": " + failure.message,
                    LogLevel::Warning);
          }
          if (batch->done) batch->done(*failures);
          batch->pending->release();
          queue->running = false;
          pump(queue);
        });
      });
    });
  }
};

CategoryMappingWriter::CategoryMappingWriter(ScreenContext* context, NavigationDestination destination,
                                             QObject* parent)
    : QObject(parent), m_context(context), m_queue(std::make_shared<Queue>(DataAccessScope::screen(destination))) {}

// Batches already asked for still run; their `done` sees the writer gone.
CategoryMappingWriter::~CategoryMappingWriter() = default;

void CategoryMappingWriter::write(std::vector<CategoryMappingChange> changes, Done done) {
  if (!m_context || changes.empty()) return;
  QPointer<CategoryMappingWriter> self(this);
  Queue::Batch batch;
  batch.service = m_context->environment().dataService;
  batch.changes = std::move(changes);
  batch.done = [self, done = std::move(done)](const std::vector<CategoryMappingFailure>& failures) {
    if (self && done) done(failures);
  };
  batch.pending = std::make_shared<ScreenContext::PendingWork>(m_context->holdPendingWork());
  m_queue->waiting.push_back(std::move(batch));
  Queue::pump(m_queue);
}

}  // namespace kelvra
