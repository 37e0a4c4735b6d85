#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_control/app_window_controller.h"

namespace kelvra::platform {

class AppRegistry;

namespace kwin {
inline constexpr const char* kActionReceiverPath = "/io/kelvra/AppControl/KWin";
inline constexpr const char* kActionReceiverInterface = "io.kelvra.AppControl.KWin1";
}  // namespace kwin

// What a one-shot window script reports when it has run: the KWin ids of
// the windows it changed, and how many of the application's windows are in
// the asked state now.
struct KWinWindowActionOutcome {
  std::vector<std::string> changed;
  int count = 0;
};

// The session-bus object a one-shot window script of ours talks to: it asks
// MatchWindows which of the windows it lists belong to the application (we
// resolve them as the front-window source does) and calls Finished when it
// has acted. Lives on a thread of its own, so the main thread can wait for
// the script. Only the owner of org.kde.KWin may call; calls for another
// request than the one waited for are ignored.
class KWinWindowActionReceiver final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.kelvra.AppControl.KWin1")
 public:
  explicit KWinWindowActionReceiver(const AppRegistry& registry);

  // Any thread: the request the next calls belong to, and who may make them.
  void expect(const QString& request, const AppWindowQuery& app, const QString& kwinOwner);
  // Any thread: waits until the script reported (its outcome) or the
  // deadline passed (none); the request is over afterwards.
  std::optional<KWinWindowActionOutcome> wait(std::chrono::steady_clock::time_point deadline);

 public Q_SLOTS:
  // `windows`: a JSON array of [desktopFileName, resourceClass,
  // resourceName, pid]; answers a JSON array of the indices to act on.
  Q_SCRIPTABLE QString MatchWindows(const QString& request, const QString& windows);
  // `outcome`: a JSON object {"changed": [ids], "count": n}.
  Q_SCRIPTABLE void Finished(const QString& request, const QString& outcome);

 private:
  bool fromKWin(const QString& request);

  const AppRegistry& m_registry;
  std::mutex m_mutex;
  std::condition_variable m_reported;
  QString m_request;
  AppWindowQuery m_app;
  QString m_kwinOwner;
  std::optional<KWinWindowActionOutcome> m_outcome;
};

}  // namespace kelvra::platform
