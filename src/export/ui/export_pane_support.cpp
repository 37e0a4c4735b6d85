#include "export/ui/export_pane_support.h"

#include <QPointer>
#include <exception>

#include "base/data_access.h"
#include "base/qt/executors.h"
#include "export/settings/export_settings.h"
#include "export/settings/scheduled_export_runner.h"

namespace kelvra::export_panes {

std::string sanitized(const QString& text, const char* fallback) {
  return ExportSettings::sanitizedFilename(text.toStdString(), fallback);
}

void onWorker(QObject* owner, std::function<void()> work,
              std::function<void(const std::string& error)> done) {
  QPointer<QObject> self(owner);
  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::exportData), [&] {
    BackgroundExecutor().submit([self, work = std::move(work), done = std::move(done)] {
      std::string error;
      try {
        work();
      } catch (const std::exception& failure) {
        error = userFacingDescription(failure);
      }
      postToMainThread([self, error, done] {
        if (self) done(error);
      });
    });
  });
}

}  // namespace kelvra::export_panes
