#include "platform/app_control/linux/shell_app_window_controllers.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QUuid>

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "platform/app_control/linux/window_matching.h"
#include "platform/front_window/linux/gnome_shell_front_window_source.h"
#include "platform/front_window/linux/kwin_front_window_source.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "AppWindows";
constexpr int kCallTimeoutMs = 1000;
constexpr const char* kActionPluginName = "kelvra-window-action";

QString latin(const char* text) { return QString::fromLatin1(text); }

}  // namespace

GnomeShellAppWindowController::GnomeShellAppWindowController(QDBusConnection bus) : m_bus(std::move(bus)) {}

std::vector<unsigned> GnomeShellAppWindowController::windowsOf(const AppWindowQuery&) { return {}; }

unsigned GnomeShellAppWindowController::call(const char* method, const AppWindowQuery& app) {
  if (!m_bus.isConnected()) return 0;
  auto message = QDBusMessage::createMethodCall(latin(gnome_shell::kService), latin(gnome_shell::kPath),
                                                latin(gnome_shell::kInterface), latin(method));
  message << QString::fromStdString(app.identifier) << static_cast<int>(app.processIdentifier.value_or(0));
  const QDBusReply<unsigned> reply = m_bus.call(message, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid()) {
    // An extension installed by an older Kelvra lacks what came later.
    const bool older = reply.error().type() == QDBusError::UnknownMethod;
    logLine(kLogComponent,
            older ? std::string("The GNOME Shell extension is older than this Kelvra and has no ") +
                        method + "; install it again from the settings and log in again"
                  : std::string("The GNOME Shell extension did not act (") +
                        reply.error().name().toStdString() + ")",
            LogLevel::Warning);
    return 0;
  }
  return reply.value();
}

bool GnomeShellAppWindowController::minimizeWindows(const AppWindowQuery& app) {
  return call("MinimizeWindows", app) > 0;
}

bool GnomeShellAppWindowController::restoreWindows(const AppWindowQuery& app) {
  return call("RestoreWindows", app) > 0;
}

bool GnomeShellAppWindowController::closeWindows(const AppWindowQuery& app) {
  return call("CloseWindows", app) > 0;
}

KWinAppWindowController::KWinAppWindowController(QDBusConnection bus,
                                                 std::filesystem::path scriptFolder,
                                                 const AppRegistry& registry,
                                                 std::chrono::milliseconds replyTimeout,
                                                 QObject* parent)
    : QObject(parent),
      m_bus(std::move(bus)),
      // A connection of the receiver's own: the session bus connection
      // delivers its calls through the main thread, which waits for them.
      m_receiverBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                  QStringLiteral("kelvra-kwin-window-actions-") +
                                                      QUuid::createUuid().toString(QUuid::Id128))),
      m_scriptFolder(std::move(scriptFolder)),
      m_replyTimeout(replyTimeout),
      m_receiver(new KWinWindowActionReceiver(registry)) {
  m_receiverThread.setObjectName(QStringLiteral("kelvra.kwin-window-actions"));
  m_receiver->moveToThread(&m_receiverThread);
  m_receiverThread.start();
  if (m_bus.isConnected() && m_receiverBus.isConnected()) {
    m_receiverRegistered = m_receiverBus.registerObject(
        latin(kwin::kActionReceiverPath), latin(kwin::kActionReceiverInterface), m_receiver,
        QDBusConnection::ExportScriptableSlots);
    if (!m_receiverRegistered) {
      logLine(kLogComponent, "Could not put the KWin window script's receiver on the session bus",
              LogLevel::Warning);
    }
  }
}

KWinAppWindowController::~KWinAppWindowController() {
  if (m_receiverRegistered) m_receiverBus.unregisterObject(latin(kwin::kActionReceiverPath));
  QDBusConnection::disconnectFromBus(m_receiverBus.name());
  m_receiverThread.quit();
  m_receiverThread.wait();
  delete m_receiver;
}

std::vector<unsigned> KWinAppWindowController::windowsOf(const AppWindowQuery&) { return {}; }

std::string KWinAppWindowController::actionScript(const std::string& action,
                                                  const AppWindowQuery& app,
                                                  const std::string& receiver,
                                                  const std::string& request,
                                                  const std::vector<std::string>& restore) {
  // Every value goes in as a JSON literal (quotes and control characters
  // escaped, non-ASCII as \u escapes), which JavaScript reads as the same
  // value; the application's names never enter the script at all.
  const auto literal = [](const nlohmann::json& value) { return value.dump(-1, ' ', true); };
  std::string script = R"js(// A one-shot request of kelvra's app blocks: acts on one application's
// windows and tells kelvra what it did.
(function () {
    var receiver = @RECEIVER@;
    var path = @PATH@;
    var iface = @INTERFACE@;
    var request = @REQUEST@;
    var action = @ACTION@;
    var pid = @PID@;
    var restore = @RESTORE@;
    function text(value) { return value === undefined || value === null ? "" : String(value); }
    function finish(changed, count) {
        callDBus(receiver, path, iface, "Finished", request, JSON.stringify({changed: changed, count: count}));
    }
    var all = workspace.windowList !== undefined ? workspace.windowList() : workspace.clientList();
    var windows = [];
    for (var i = 0; i < all.length; ++i) {
        if (all[i].normalWindow && (pid <= 0 || all[i].pid === pid)) windows.push(all[i]);
    }
    if (action === "restore") {
        var restored = [];
        windows.forEach(function (window) {
            var id = text(window.internalId);
            if (restore.indexOf(id) >= 0 && window.minimized) {
                window.minimized = false;
                if (!window.minimized) restored.push(id);
            }
        });
        finish(restored, restored.length);
        return;
    }
    var described = windows.map(function (window) {
        return [text(window.desktopFileName), text(window.resourceClass), text(window.resourceName), text(window.pid)];
    });
    callDBus(receiver, path, iface, "MatchWindows", request, JSON.stringify(described), function (answer) {
        var chosen = [];
        try { chosen = JSON.parse(answer); } catch (error) {}
        var changed = [];
        var count = 0;
        chosen.forEach(function (index) {
            var window = windows[index];
            if (!window) return;
            if (action === "close") {
                window.closeWindow();
                changed.push(text(window.internalId));
                ++count;
                return;
            }
            if (!window.minimized) {
                window.minimized = true;
                if (window.minimized) changed.push(text(window.internalId));
            }
            if (window.minimized) ++count;
        });
        finish(changed, count);
    });
})();
)js";
  const std::pair<const char*, std::string> values[] = {
      {"@RECEIVER@", literal(receiver)},
      {"@PATH@", literal(kwin::kActionReceiverPath)},
      {"@INTERFACE@", literal(kwin::kActionReceiverInterface)},
      {"@REQUEST@", literal(request)},
      {"@ACTION@", literal(action)},
      {"@PID@", std::to_string(std::max(app.processIdentifier.value_or(0), 0))},
      {"@RESTORE@", literal(restore)},
  };
  for (const auto& [placeholder, value] : values) {
    const auto at = script.find(placeholder);
    script.replace(at, std::strlen(placeholder), value);
  }
  return script;
}

std::optional<KWinWindowActionOutcome> KWinAppWindowController::run(
    const std::string& action, const AppWindowQuery& app, const std::vector<std::string>& restore) {
  if (!m_bus.isConnected() || !m_receiverRegistered || app.identifier.empty()) return std::nullopt;
  // The bus daemon answers this one: whom the script's calls must come from.
  const auto owner = m_bus.interface()->serviceOwner(latin(kwin::kService));
  if (!owner.isValid() || owner.value().isEmpty()) return std::nullopt;
  const std::string receiver = m_receiverBus.baseService().toStdString();
  const std::string request = QUuid::createUuid().toString(QUuid::Id128).toStdString();
  const auto file = m_scriptFolder / "kwin-window-action.js";
  try {
    ensurePrivateDirectory(m_scriptFolder);
    writeFileAtomically(file, actionScript(action, app, receiver, request, restore), 0600);
  } catch (const std::exception& error) {
    logLine(kLogComponent, std::string("Could not write the KWin request: ") + error.what(), LogLevel::Warning);
    return std::nullopt;
  }
  m_receiver->expect(QString::fromStdString(request), app, owner.value());
  auto scripting = [](const char* method) {
    return QDBusMessage::createMethodCall(latin(kwin::kService), latin(kwin::kScriptingPath),
                                          latin(kwin::kScriptingInterface), latin(method));
  };
  auto unload = scripting("unloadScript");
  unload << latin(kActionPluginName);
  // A script left by an earlier request that KWin never ran goes first.
  m_bus.call(unload, QDBus::Block, kCallTimeoutMs);
  auto load = scripting("loadScript");
  load << QString::fromStdString(file.string()) << latin(kActionPluginName);
  const QDBusReply<int> loaded = m_bus.call(load, QDBus::Block, kCallTimeoutMs);
  bool started = false;
  if (loaded.isValid() && loaded.value() >= 0) {
    started = m_bus.call(scripting("start"), QDBus::Block, kCallTimeoutMs).type() ==
              QDBusMessage::ReplyMessage;
  }
  // KWin reads and runs the script after start has answered: it stays
  // loaded until it has called back.
  const auto deadline =
      std::chrono::steady_clock::now() + (started ? m_replyTimeout : std::chrono::milliseconds(0));
  auto outcome = m_receiver->wait(deadline);
  m_bus.call(unload, QDBus::Block, kCallTimeoutMs);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  if (!outcome) {
    logLine(kLogComponent,
            started ? "KWin did not run the window request in time"
                    : "KWin did not start the window request",
            LogLevel::Warning);
  }
  return outcome;
}

bool KWinAppWindowController::minimizeWindows(const AppWindowQuery& app) {
  const auto outcome = run("minimize", app);
  if (!outcome) return false;
  m_hidden.add(app, outcome->changed);
  return outcome->count > 0;
}

bool KWinAppWindowController::restoreWindows(const AppWindowQuery& app) {
  const auto ids = m_hidden.take(app);
  if (ids.empty()) return false;
  const auto outcome = run("restore", app, ids);
  return outcome && outcome->count > 0;
}

bool KWinAppWindowController::closeWindows(const AppWindowQuery& app) {
  const auto outcome = run("close", app);
  return outcome && outcome->count > 0;
}

}  // namespace kelvra::platform
