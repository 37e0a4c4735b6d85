#pragma once

#include "web_history/sqlite_browsing_history_service.h"

namespace kelvra::web_history {

// Runs a job two seconds from now on the background pool, carrying the
// caller's data-access scope. Callable from any thread.
DelayedJobScheduler backgroundDelayedJobScheduler(int delayMs = 2000);

// The live service with the shared cache, archive and coordinator, whose
// reads schedule the archive synchronisation of their window when
// persistence is on.
SQLiteBrowsingHistoryService makeLiveBrowsingHistoryService();

}  // namespace kelvra::web_history
