// The scripts we hand to KWin, run in a JavaScript engine like KWin's
// (QJSEngine) against stand-ins of KWin's workspace for both of its APIs.
#include <QFile>
#include <QJSEngine>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/app_control/linux/shell_app_window_controllers.h"

namespace kelvra::platform {
namespace {

struct Api {
  const char* name;
  const char* activatedSignal;
  const char* activeProperty;
  const char* listFunction;
};
const Api kApis[] = {{"KWin 5", "clientActivated", "activeClient", "clientList"},
                     {"KWin 6", "windowActivated", "activeWindow", "windowList"}};

// A workspace with three windows, the first one active, and a callDBus that
// records what the script sends.
void installWorkspace(QJSEngine& engine, const Api& api) {
  const QString setup = QStringLiteral(R"(
    var calls = [];
    function callDBus() { calls.push(Array.prototype.slice.call(arguments)); }
    var handlers = [];
    var windows = [
      { resourceClass: "dolphin", resourceName: "dolphin", desktopFileName: "org.kde.dolphin",
        caption: "Home", pid: 41, normalWindow: true, minimized: false, closed: false, internalId: "{d}" },
      { resourceClass: "Firefox-esr", resourceName: "Navigator", desktopFileName: "",
        caption: "Page", pid: 42, normalWindow: true, minimized: false, closed: false, internalId: "{f}" },
      { resourceClass: "plasmashell", resourceName: "plasmashell", desktopFileName: "org.kde.plasmashell",
        caption: "Desktop", pid: 43, normalWindow: false, minimized: false, closed: false, internalId: "{p}" },
    ];
    windows.forEach(function (w) { w.closeWindow = function () { this.closed = true; }; });
    var workspace = {};
    workspace.%1 = { connect: function (f) { handlers.push(f); } };
    workspace.%2 = windows[0];
    workspace.%3 = function () { return windows; };
  )")
                            .arg(QString::fromLatin1(api.activatedSignal), QString::fromLatin1(api.activeProperty),
                                 QString::fromLatin1(api.listFunction));
  const auto result = engine.evaluate(setup);
  ASSERT_FALSE(result.isError()) << result.toString().toStdString();
}

QString reporterScript() {
  QFile file(QStringLiteral(":/kelvra/platform/kwin/front_window_reporter.js"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromUtf8(file.readAll()).replace(QStringLiteral("@RECEIVER_BUS_NAME@"), QStringLiteral(":1.42"));
}

QString evaluate(QJSEngine& engine, const QString& expression) {
  const auto value = engine.evaluate(expression);
  return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
}

TEST(KWinScripts, ReporterSendsEveryActivationOnBothApis) {
  for (const auto& api : kApis) {
    QJSEngine engine;
    installWorkspace(engine, api);
    const auto loaded = engine.evaluate(reporterScript());
    ASSERT_FALSE(loaded.isError()) << api.name << ": " << loaded.toString().toStdString();
    // The window active at load, then each activation, then none.
    EXPECT_EQ(evaluate(engine, QStringLiteral("JSON.stringify(calls[0])")),
              QStringLiteral(R"([":1.42","/io/kelvra/FrontWindow/KWin","io.kelvra.FrontWindow.KWin1",)"
                             R"("WindowActivated","dolphin","dolphin","org.kde.dolphin","Home","41"])"))
        << api.name;
    engine.evaluate(QStringLiteral("handlers.forEach(function (f) { f(windows[1]); })"));
    EXPECT_EQ(evaluate(engine, QStringLiteral("JSON.stringify(calls[1].slice(4))")),
              QStringLiteral(R"(["Firefox-esr","Navigator","","Page","42"])"))
        << api.name;
    engine.evaluate(QStringLiteral("handlers.forEach(function (f) { f(null); })"));
    EXPECT_EQ(evaluate(engine, QStringLiteral("JSON.stringify(calls[2].slice(4))")),
              QStringLiteral(R"(["","","","",""])"))
        << api.name;
    EXPECT_EQ(evaluate(engine, QStringLiteral("handlers.length")), QStringLiteral("1")) << api.name;
  }
}

// The window script lists the normal windows (of the process, with a pid),
// acts on those kelvra's answer picks and reports what it changed; the
// application's names never enter the script.
TEST(KWinScripts, WindowRequestsActOnTheWindowsKelvraPicks) {
  struct Case {
    const char* name;
    const char* action;
    std::optional<std::int32_t> pid;
    const char* listed;  // resourceClass of each window offered to kelvra
    const char* answer;  // kelvra's answer to MatchWindows
    const char* states;  // per window afterwards: m = minimised, c = closed, - = untouched
    const char* finished;
  };
  const Case cases[] = {
      {"minimise what kelvra picks", "minimize", std::nullopt, "dolphin,Firefox-esr", "[1]", "-m-",
       R"({"changed":["{f}"],"count":1})"},
      {"a pid lists that process's windows only", "minimize", 42, "Firefox-esr", "[0]", "-m-",
       R"({"changed":["{f}"],"count":1})"},
      {"close", "close", std::nullopt, "dolphin,Firefox-esr", "[0]", "c--", R"({"changed":["{d}"],"count":1})"},
      {"an answer that picks nothing", "close", std::nullopt, "dolphin,Firefox-esr", "[]", "---",
       R"({"changed":[],"count":0})"},
      {"a malformed answer acts on nothing", "minimize", std::nullopt, "dolphin,Firefox-esr", "[7, \"x\"", "---",
       R"({"changed":[],"count":0})"},
  };
  for (const auto& api : kApis) {
    for (const auto& c : cases) {
      QJSEngine engine;
      installWorkspace(engine, api);
      const auto script = QString::fromStdString(KWinAppWindowController::actionScript(
          c.action, {"org.kde.dolphin\"; windows[0].closeWindow(); \"", c.pid}, ":1.42", "r1"));
      EXPECT_FALSE(script.contains(QStringLiteral("org.kde.dolphin"))) << c.name;
      const auto result = engine.evaluate(script);
      ASSERT_FALSE(result.isError()) << api.name << " " << c.name << ": " << result.toString().toStdString();
      ASSERT_EQ(evaluate(engine, QStringLiteral("calls.length")), QStringLiteral("1")) << api.name << " " << c.name;
      EXPECT_EQ(evaluate(engine, QStringLiteral("calls[0].slice(0, 5).join('|')")),
                QStringLiteral(":1.42|/io/kelvra/AppControl/KWin|io.kelvra.AppControl.KWin1|MatchWindows|r1"));
      EXPECT_EQ(evaluate(engine, QStringLiteral("JSON.parse(calls[0][5]).map(function (w) { return w[1]; }).join(',')")),
                QString::fromLatin1(c.listed))
          << api.name << " " << c.name;
      engine.evaluate(QStringLiteral("calls[0][6](%1)").arg(QString::fromStdString(nlohmann::json(c.answer).dump())));
      EXPECT_EQ(evaluate(engine, QStringLiteral("windows.map(function (w) { return w.closed ? 'c' : w.minimized ? 'm' : '-'; }).join('')")),
                QString::fromLatin1(c.states))
          << api.name << " " << c.name;
      EXPECT_EQ(evaluate(engine, QStringLiteral("calls[1][3] + ' ' + calls[1][4] + ' ' + calls[1][5]")),
                QStringLiteral("Finished r1 ") + QString::fromLatin1(c.finished))
          << api.name << " " << c.name;
    }
  }
}

TEST(KWinScripts, RestoreBringsBackOnlyTheListedWindowsStillMinimised) {
  for (const auto& api : kApis) {
    QJSEngine engine;
    installWorkspace(engine, api);
    // Both minimised, only Firefox by kelvra; the desktop is not a normal window.
    engine.evaluate(QStringLiteral("windows[0].minimized = true; windows[1].minimized = true; windows[2].minimized = true;"));
    const auto script = QString::fromStdString(
        KWinAppWindowController::actionScript("restore", {"firefox-esr", std::nullopt}, ":1.42", "r2", {"{f}", "{p}"}));
    const auto result = engine.evaluate(script);
    ASSERT_FALSE(result.isError()) << api.name << ": " << result.toString().toStdString();
    EXPECT_EQ(evaluate(engine, QStringLiteral("windows.map(function (w) { return w.minimized ? 'm' : '-'; }).join('')")),
              QStringLiteral("m-m"))
        << api.name;
    EXPECT_EQ(evaluate(engine, QStringLiteral("calls.length + ' ' + calls[0][3] + ' ' + calls[0][5]")),
              QStringLiteral(R"(1 Finished {"changed":["{f}"],"count":1})"))
        << api.name;
  }
}

}  // namespace
}  // namespace kelvra::platform
