#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kelvra {

// Decides when the screens reload. A refresh is one call of `refresh` (the
// filter store's token increment). Recorded sessions are debounced and only
// flag while the application is inactive; the periodic loop refreshes while
// the window is shown (another application may be in front: a window left
// open beside the work stays fresh) and only flags while it is hidden or
// minimised. A refresh owed runs once, shortly after the next activation or
// showing of the window.
class DataRefreshScheduler : public QObject {
  Q_OBJECT

 public:
  struct Delays {
    std::chrono::milliseconds afterRecordedSession{1500};
    std::chrono::milliseconds afterActivation{2000};
  };

  DataRefreshScheduler(std::function<void()> refresh, std::function<bool()> isApplicationActive,
                       Delays delays, QObject* parent = nullptr);
  DataRefreshScheduler(std::function<void()> refresh, std::function<bool()> isApplicationActive,
                       QObject* parent = nullptr)
      : DataRefreshScheduler(std::move(refresh), std::move(isApplicationActive), Delays{}, parent) {}

  // Whether the window is on screen; the active test stands in when unset.
  void setIsShown(std::function<bool()> isShown) { m_isShown = std::move(isShown); }

  // Replaces any scheduled one-shot refresh with one after `delay`.
  void scheduleDataRefresh(std::chrono::milliseconds delay);
  // (Re)starts the periodic loop; the first tick comes one interval after,
  // each within `leeway` (the refresh interval's timer leeway).
  void startPeriodicDataRefresh(std::chrono::milliseconds interval,
                                std::chrono::milliseconds leeway = std::chrono::milliseconds(0));
  // Cancels both the scheduled refresh and the loop.
  void cancelAll();

  void sessionRecorded();
  void applicationBecameActive();
  void windowShown();

  bool pendingWhileInactive() const { return m_pendingWhileInactive; }
  bool isPeriodicRunning() const { return m_periodic.isActive(); }

 private:
  void periodicTick();
  void refreshNow();
  void runOwedRefresh();

  std::function<void()> m_refresh;
  std::function<bool()> m_isActive;
  std::function<bool()> m_isShown;
  Delays m_delays;
  QTimer m_oneShot;
  QTimer m_periodic;
  bool m_pendingWhileInactive = false;
};

}  // namespace kelvra
