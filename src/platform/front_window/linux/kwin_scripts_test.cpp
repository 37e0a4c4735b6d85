// The scripts we hand to KWin, run in a JavaScript engine like KWin's
// (QJSEngine) against stand-ins of KWin's workspace for both of its APIs.
#include <QFile>
#include <QJSEngine>
#include <gtest/gtest.h>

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
        caption: "Home", pid: 41, normalWindow: true, minimized: false, closed: false },
      { resourceClass: "Firefox-esr", resourceName: "Navigator", desktopFileName: "",
        caption: "Page", pid: 42, normalWindow: true, minimized: false, closed: false },
      { resourceClass: "plasmashell", resourceName: "plasmashell", desktopFileName: "org.kde.plasmashell",
        caption: "Desktop", pid: 43, normalWindow: false, minimized: false, closed: false },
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

TEST(KWinScripts, WindowRequestsActOnTheApplicationOnly) {
  struct Case {
    const char* name;
    const char* action;
    AppWindowQuery query;
    const char* minimized;  // per window: m = minimised, c = closed, - = untouched
  };
  const Case cases[] = {
      {"by desktop file", "minimize", {"org.kde.dolphin", std::nullopt}, "m--"},
      {"by class, any case", "close", {"firefox-esr", std::nullopt}, "-c-"},
      {"by pid only", "minimize", {"org.kde.dolphin", 42}, "-m-"},
      {"never the desktop shell", "close", {"org.kde.plasmashell", std::nullopt}, "---"},
      // A name that tries to leave its string literal is just a name.
      {"quotes stay inside the string", "close", {"x\"; windows.forEach(function (w) { w.closeWindow(); }); \"", std::nullopt},
       "---"},
      {"line breaks too", "close", {"x\u2028\"; windows[0].closeWindow(); //", std::nullopt}, "---"},
  };
  for (const auto& api : kApis) {
    for (const auto& c : cases) {
      QJSEngine engine;
      installWorkspace(engine, api);
      const auto script = QString::fromStdString(KWinAppWindowController::actionScript(c.action, c.query));
      const auto result = engine.evaluate(script);
      ASSERT_FALSE(result.isError()) << api.name << " " << c.name << ": " << result.toString().toStdString();
      const auto states = evaluate(
          engine, QStringLiteral("windows.map(function (w) { return w.closed ? 'c' : w.minimized ? 'm' : '-'; }).join('')"));
      EXPECT_EQ(states, QString::fromLatin1(c.minimized)) << api.name << " " << c.name;
    }
  }
}

}  // namespace
}  // namespace kelvra::platform
