#include "platform/app_control/linux/shell_app_window_controllers.h"

#include <QDBusMessage>
#include <QDBusReply>

#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/paths.h"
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
    logLine(kLogComponent,
            std::string("The GNOME Shell extension did not act (") + reply.error().name().toStdString() + ")",
            LogLevel::Warning);
    return 0;
  }
  return reply.value();
}

bool GnomeShellAppWindowController::minimizeWindows(const AppWindowQuery& app) {
  return call("MinimizeWindows", app) > 0;
}

bool GnomeShellAppWindowController::closeWindows(const AppWindowQuery& app) {
  return call("CloseWindows", app) > 0;
}

KWinAppWindowController::KWinAppWindowController(QDBusConnection bus, std::filesystem::path scriptFolder,
                                                 QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_scriptFolder(std::move(scriptFolder)) {}

KWinAppWindowController::~KWinAppWindowController() = default;

std::vector<unsigned> KWinAppWindowController::windowsOf(const AppWindowQuery&) { return {}; }

std::string KWinAppWindowController::actionScript(const std::string& action, const AppWindowQuery& app) {
  // The identifier goes in as a JSON string (every quote and control
  // character escaped, non-ASCII as \u escapes), which JavaScript reads as
  // the same string literal; the pid as a plain number.
  const std::string identifier = nlohmann::json(app.identifier).dump(-1, ' ', true);
  const std::string pid = std::to_string(app.processIdentifier.value_or(0));
  const std::string act = action == "close" ? "window.closeWindow();" : "window.minimized = true;";
  return "// A one-shot request of kelvra's app blocks.\n"
         "(function () {\n"
         "    var identifier = " + identifier + ";\n"
         "    var pid = " + pid + ";\n"
         "    var windows = workspace.windowList !== undefined ? workspace.windowList() : workspace.clientList();\n"
         "    for (var i = 0; i < windows.length; ++i) {\n"
         "        var window = windows[i];\n"
         "        if (!window.normalWindow) continue;\n"
         "        var match = pid > 0 ? window.pid === pid\n"
         "            : String(window.desktopFileName) === identifier || String(window.resourceClass) === identifier\n"
         "              || String(window.resourceClass).toLowerCase() === identifier.toLowerCase();\n"
         "        if (match) " + act + "\n"
         "    }\n"
         "})();\n";
}

bool KWinAppWindowController::run(const std::string& action, const AppWindowQuery& app) {
  if (!m_bus.isConnected() || app.identifier.empty()) return false;
  const auto file = m_scriptFolder / "kwin-window-action.js";
  try {
    ensurePrivateDirectory(m_scriptFolder);
    writeFileAtomically(file, actionScript(action, app), 0600);
  } catch (const std::exception& error) {
    logLine(kLogComponent, std::string("Could not write the KWin request: ") + error.what(), LogLevel::Warning);
    return false;
  }
  auto scripting = [](const char* method) {
    return QDBusMessage::createMethodCall(latin(kwin::kService), latin(kwin::kScriptingPath),
                                          latin(kwin::kScriptingInterface), latin(method));
  };
  auto unload = scripting("unloadScript");
  unload << latin(kActionPluginName);
  m_bus.call(unload, QDBus::Block, kCallTimeoutMs);
  auto load = scripting("loadScript");
  load << QString::fromStdString(file.string()) << latin(kActionPluginName);
  const QDBusReply<int> loaded = m_bus.call(load, QDBus::Block, kCallTimeoutMs);
  bool ran = false;
  if (loaded.isValid() && loaded.value() >= 0) {
    ran = m_bus.call(scripting("start"), QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
  }
  m_bus.call(unload, QDBus::Block, kCallTimeoutMs);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  if (!ran) logLine(kLogComponent, "KWin did not run the window request", LogLevel::Warning);
  return ran;
}

bool KWinAppWindowController::minimizeWindows(const AppWindowQuery& app) { return run("minimize", app); }

bool KWinAppWindowController::closeWindows(const AppWindowQuery& app) { return run("close", app); }

}  // namespace kelvra::platform
