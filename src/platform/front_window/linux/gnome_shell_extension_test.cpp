// The GNOME Shell extension in both its styles (43-44 scripts, 45+ modules),
// run in a JavaScript engine against stand-ins of the shell's objects: what
// it publishes and which windows its requests act on.
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kelvra::platform {
namespace {

// imports.gi, global and three windows: Files (focused), a Flatpak Firefox
// and a terminal without an entry; the shell's own panel skips the taskbar.
const char* kShell = R"(
  var emitted = [];
  var exported = null;
  function Variant(signature, value) { this.signature = signature; this.value = value; }
  var imports = { gi: {
    GLib: { Variant: Variant },
    Gio: {
      DBus: { session: 'session-bus' },
      DBusExportedObject: { wrapJSObject: function (xml, object) {
        exported = { xml: xml, object: object, path: null,
                     export: function (bus, path) { this.path = path; },
                     unexport: function () { this.path = null; },
                     emit_signal: function (name, variant) { emitted.push([name, variant.signature, variant.value]); } };
        return exported;
      } },
    },
    Shell: { WindowTracker: { get_default: function () { return { get_window_app: function (w) { return w.app; } }; } } },
  } };
  function makeWindow(appId, wmClass, instance, title, pid, skip) {
    var window = { app: appId ? { get_id: function () { return appId; } } : null, skip_taskbar: !!skip,
                   minimizedCount: 0, deleted: 0, minimized: false, unminimizedCount: 0,
                   get_wm_class: function () { return wmClass; }, get_wm_class_instance: function () { return instance; },
                   get_title: function () { return title; }, get_pid: function () { return pid; },
                   can_minimize: function () { return true; }, can_close: function () { return true; },
                   minimize: function () { this.minimizedCount++; this.minimized = true; },
                   unminimize: function () { this.unminimizedCount++; this.minimized = false; },
                   delete: function () { this.deleted++; } };
    return window;
  }
  var windows = [
    makeWindow('org.gnome.Nautilus.desktop', 'org.gnome.Nautilus', 'org.gnome.Nautilus', 'Home', 100),
    makeWindow('org.mozilla.firefox.desktop', 'firefox', 'Navigator', 'Page', 200),
    makeWindow(null, 'foot', 'foot', '~', 300),
    makeWindow('org.gnome.Shell.desktop', 'gnome-shell', 'gnome-shell', 'panel', 1, true),
  ];
  var focusHandler = null;
  var global = {
    display: { focus_window: windows[0],
               connect: function (name, handler) { focusHandler = handler; return 7; },
               disconnect: function (id) { focusHandler = null; } },
    get_window_actors: function () { return windows.map(function (w) { return { get_meta_window: function () { return w; } }; }); },
    get_current_time: function () { return 1234; },
  };
)";

// Loads one style of the extension and enables it as the shell would. The
// module style runs as a script: its imports become the stand-ins above.
void loadExtension(QJSEngine& engine, const QString& style) {
  ASSERT_FALSE(engine.evaluate(QString::fromLatin1(kShell)).isError());
  QFile file(QStringLiteral(":/kelvra/platform/gnome_shell_extension/") + style +
             QStringLiteral("/extension.js"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto source = QString::fromUtf8(file.readAll());
  QString enable = QStringLiteral("var extension = init(); extension.enable();");
  if (style == QStringLiteral("esm")) {
    source.remove(
        QRegularExpression(QStringLiteral("^import .*$"), QRegularExpression::MultilineOption));
    source.replace(QRegularExpression(QStringLiteral("^export default class (\\w+)"),
                                      QRegularExpression::MultilineOption),
                   QStringLiteral("var \\1 = class"));
    source.prepend(QStringLiteral(
        "var Gio = imports.gi.Gio, GLib = imports.gi.GLib, Shell = imports.gi.Shell;\n"
        "class Extension { constructor(metadata) { this.metadata = metadata; } }\n"));
    enable = QStringLiteral("var extension = new FrontWindowExtension({}); extension.enable();");
  }
  const auto loaded = engine.evaluate(source);
  ASSERT_FALSE(loaded.isError()) << style.toStdString() << ": " << loaded.toString().toStdString();
  const auto enabled = engine.evaluate(enable);
  ASSERT_FALSE(enabled.isError()) << style.toStdString() << ": "
                                  << enabled.toString().toStdString();
}

const QString kStyles[] = {QStringLiteral("legacy"), QStringLiteral("esm")};

QString evaluate(QJSEngine& engine, const char* expression) {
  const auto value = engine.evaluate(QString::fromLatin1(expression));
  return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
}

TEST(GnomeShellExtension, PublishesTheFocusedWindowAndEachChange) {
  for (const auto& style : kStyles) {
    SCOPED_TRACE(style.toStdString());
    QJSEngine engine;
    loadExtension(engine, style);
    EXPECT_EQ(evaluate(engine, "exported.path"),
              QStringLiteral("/io/kelvra/FrontWindow/GnomeShell"));
    EXPECT_TRUE(evaluate(engine, "exported.xml")
                    .contains(QStringLiteral("io.kelvra.FrontWindow.GnomeShell1")));
    // Enabling announces the window in front; each focus change does again.
    EXPECT_EQ(
        evaluate(engine, "JSON.stringify(emitted[0])"),
        QStringLiteral(
            R"json(["FocusChanged","(ssssi)",["org.gnome.Nautilus.desktop","org.gnome.Nautilus",)json"
            R"json("org.gnome.Nautilus","Home",100]])json"));
    engine.evaluate(QStringLiteral("global.display.focus_window = windows[2]; focusHandler();"));
    EXPECT_EQ(evaluate(engine, "JSON.stringify(emitted[1][2])"),
              QStringLiteral(R"(["","foot","foot","~",300])"));
    engine.evaluate(QStringLiteral("global.display.focus_window = null; focusHandler();"));
    EXPECT_EQ(evaluate(engine, "JSON.stringify(exported.object.GetFocusedWindow())"),
              QStringLiteral(R"(["","","","",0])"));
    // Disabling (by the user, or by the shell at the lock screen) says "no
    // window" last, then leaves nothing behind on the bus or the display.
    engine.evaluate(QStringLiteral("global.display.focus_window = windows[1]; focusHandler();"));
    engine.evaluate(QStringLiteral("extension.disable();"));
    EXPECT_EQ(evaluate(engine, "JSON.stringify(emitted[emitted.length - 1])"),
              QStringLiteral(R"json(["FocusChanged","(ssssi)",["","","","",0]])json"));
    EXPECT_EQ(evaluate(engine, "exported === null || exported.path === null"),
              QStringLiteral("true"));
    EXPECT_EQ(evaluate(engine, "focusHandler"), QStringLiteral("null"));
  }
}

TEST(GnomeShellExtension, RequestsActOnTheApplicationsWindowsOnly) {
  struct Case {
    const char* name;
    const char* call;
    const char* expectedCount;
    const char* touched;  // per window: x = acted on
  };
  const Case cases[] = {
      {"by the shell's app id", "MinimizeWindows('org.mozilla.firefox', 0)", "1", "-x--"},
      {"by WM_CLASS", "CloseWindows('foot', 0)", "1", "--x-"},
      {"a pid narrows to that process", "MinimizeWindows('org.mozilla.firefox', 200)", "1", "-x--"},
      // Sandboxed applications share namespace pids: a pid alone picks nothing.
      {"the pid of another application", "MinimizeWindows('org.gnome.Nautilus', 200)", "0", "----"},
      {"never the shell's own windows", "CloseWindows('org.gnome.Shell', 0)", "0", "----"},
      {"an empty name matches nothing", "CloseWindows('', 0)", "0", "----"},
  };
  for (const auto& style : kStyles) {
    for (const auto& c : cases) {
      QJSEngine engine;
      loadExtension(engine, style);
      EXPECT_EQ(evaluate(engine, (std::string("String(exported.object.") + c.call + ")").c_str()),
                QString::fromLatin1(c.expectedCount))
          << style.toStdString() << ": " << c.name;
      EXPECT_EQ(evaluate(engine,
                         "windows.map(function (w) { return w.minimizedCount + w.deleted > 0 ? 'x' "
                         ": '-'; }).join('')"),
                QString::fromLatin1(c.touched))
          << style.toStdString() << ": " << c.name;
    }
  }
}

TEST(GnomeShellExtension, RestoresOnlyTheWindowsItMinimised) {
  for (const auto& style : kStyles) {
    SCOPED_TRACE(style.toStdString());
    QJSEngine engine;
    loadExtension(engine, style);
    EXPECT_EQ(
        evaluate(engine, "String(exported.object.MinimizeWindows('org.mozilla.firefox', 200))"),
        QStringLiteral("1"));
    // The shell switches the extension off at the lock screen and on again at
    // the unlock: what it minimised before is still its own.
    ASSERT_FALSE(
        engine.evaluate(QStringLiteral("extension.disable(); extension.enable();")).isError());
    // The user minimised the terminal; the application of Files is no block's.
    engine.evaluate(QStringLiteral("windows[2].minimize();"));
    EXPECT_EQ(evaluate(engine, "String(exported.object.RestoreWindows('foot', 0))"),
              QStringLiteral("0"));
    EXPECT_EQ(
        evaluate(engine, "String(exported.object.RestoreWindows('org.mozilla.firefox', 200))"),
        QStringLiteral("1"));
    EXPECT_EQ(
        evaluate(engine, "windows.map(function (w) { return w.minimized ? 'm' : '-'; }).join('')"),
        QStringLiteral("--m-"));
    // Once brought back it is no longer ours: a second restore does nothing,
    // nor does one after the user minimised it again.
    engine.evaluate(QStringLiteral("windows[1].minimize();"));
    EXPECT_EQ(
        evaluate(engine, "String(exported.object.RestoreWindows('org.mozilla.firefox', 200))"),
        QStringLiteral("0"));
    EXPECT_EQ(evaluate(engine, "String(windows[1].unminimizedCount)"), QStringLiteral("1"));
  }
}

}  // namespace
}  // namespace kelvra::platform
