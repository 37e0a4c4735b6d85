#include "platform/app_control/linux/kwin_window_action_receiver.h"

#include <QDBusMessage>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "platform/app_control/linux/window_matching.h"
#include "platform/front_window/linux/kwin_front_window_source.h"

namespace kelvra::platform {

namespace {

constexpr const char* kActionLogComponent = "AppWindows";
// A workspace lists a few hundred windows at most.
constexpr qsizetype kMaxScriptMessage = 1 << 20;

QString text(const nlohmann::json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

}  // namespace

KWinWindowActionReceiver::KWinWindowActionReceiver(const AppRegistry& registry)
    : m_registry(registry) {}

void KWinWindowActionReceiver::expect(const QString& request, const AppWindowQuery& app,
                                      const QString& kwinOwner) {
  std::lock_guard lock(m_mutex);
  m_request = request;
  m_app = app;
  m_kwinOwner = kwinOwner;
  m_outcome.reset();
}

std::optional<KWinWindowActionOutcome> KWinWindowActionReceiver::wait(
    std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(m_mutex);
  m_reported.wait_until(lock, deadline, [this] { return m_outcome.has_value(); });
  auto outcome = std::move(m_outcome);
  m_outcome.reset();
  m_request.clear();
  return outcome;
}

bool KWinWindowActionReceiver::fromKWin(const QString& request) {
  const QString sender = calledFromDBus() ? message().service() : QString();
  std::lock_guard lock(m_mutex);
  if (sender.isEmpty() || sender != m_kwinOwner) {
    logLine(kActionLogComponent,
            "Refused a window-script call from " + sender.toStdString() + ", which is not KWin",
            LogLevel::Warning);
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin may call"));
    return false;
  }
  return !m_request.isEmpty() && request == m_request;
}

QString KWinWindowActionReceiver::MatchWindows(const QString& request, const QString& windows) {
  if (!fromKWin(request) || windows.size() > kMaxScriptMessage) return QStringLiteral("[]");
  AppWindowQuery app;
  {
    std::lock_guard lock(m_mutex);
    app = m_app;
  }
  const auto list = nlohmann::json::parse(windows.toStdString(), nullptr, false);
  nlohmann::json chosen = nlohmann::json::array();
  if (list.is_array()) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& item = list[i];
      if (!item.is_array() || item.size() != 4) continue;
      const KWinWindowReport report{text(item[1]), text(item[2]), text(item[0]), {}, text(item[3])};
      const auto identity = kwinWindowIdentity(report);
      if (windowMatches(
              app, identity.processIdentifier, resolveApplicationId(identity, m_registry),
              {identity.kdeDesktopFile, identity.wmClassInstance, identity.wmClassClass})) {
        chosen.push_back(i);
      }
    }
  }
  return QString::fromStdString(chosen.dump());
}

void KWinWindowActionReceiver::Finished(const QString& request, const QString& outcome) {
  if (!fromKWin(request) || outcome.size() > kMaxScriptMessage) return;
  const auto parsed = nlohmann::json::parse(outcome.toStdString(), nullptr, false);
  KWinWindowActionOutcome result;
  if (parsed.is_object()) {
    if (parsed.contains("changed") && parsed["changed"].is_array()) {
      for (const auto& id : parsed["changed"]) {
        if (id.is_string()) result.changed.push_back(id.get<std::string>());
      }
    }
    if (parsed.contains("count") && parsed["count"].is_number_integer())
      result.count = parsed["count"].get<int>();
  }
  {
    std::lock_guard lock(m_mutex);
    if (request != m_request) return;
    m_outcome = std::move(result);
  }
  m_reported.notify_all();
}

}  // namespace kelvra::platform
