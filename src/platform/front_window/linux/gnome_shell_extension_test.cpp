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
// The session bus records the signals it sends and who they go to, and the
// name watches; the runtime folder holds Kelvra's token. `call` makes a
// method call as a given bus name and answers the invocation's outcome.
const char* kShell = R"(
  var emitted = [];
  var exported = null;
  var watches = {};
  var nextWatch = 1;
  var files = { '/run/user/1000/kelvra/front-window-client': 'k3lvra-token-0123456789abcdef\n' };
  function Variant(signature, value) { this.signature = signature; this.value = value; }
  function TextDecoder() {}
  TextDecoder.prototype.decode = function (bytes) { return bytes; };
  var session = {
    emit_signal: function (destination, path, iface, name, variant) {
      emitted.push([destination, name, variant.signature, variant.value]);
    },
  };
  var imports = { gi: {
    GLib: {
      Variant: Variant,
      get_user_runtime_dir: function () { return '/run/user/1000'; },
      build_filenamev: function (parts) { return parts.join('/'); },
      file_get_contents: function (path) {
        if (!(path in files)) throw new Error('No such file: ' + path);
        return [true, files[path]];
      },
    },
    Gio: {
      DBus: { session: session },
      BusNameWatcherFlags: { NONE: 0 },
      bus_watch_name_on_connection: function (bus, name, flags, appeared, vanished) {
        var id = nextWatch++;
        watches[id] = { name: name, vanished: vanished };
        return id;
      },
      bus_unwatch_name: function (id) { delete watches[id]; },
      DBusExportedObject: { wrapJSObject: function (xml, object) {
        exported = { xml: xml, object: object, path: null,
                     export: function (bus, path) { this.path = path; },
                     unexport: function () { this.path = null; } };
        return exported;
      } },
    },
    Shell: { WindowTracker: { get_default: function () { return { get_window_app: function (w) { return w.app; } }; } } },
  } };
  // A name leaves the bus: its watches are told.
  function leave(name) {
    Object.keys(watches).forEach(function (id) {
      var watch = watches[id];
      if (watch && watch.name === name) watch.vanished(session, name);
    });
  }
  function call(sender, method, args) {
    var outcome = { sender: sender, value: undefined, error: null };
    var invocation = {
      get_sender: function () { return sender; },
      return_value: function (variant) { outcome.value = variant === null ? null : variant.value; },
      return_dbus_error: function (name, message) { outcome.error = name; },
    };
    exported.object[method + 'Async'](args, invocation);
    return outcome;
  }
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
  QString enable = QStringLiteral(
      "var extension = init(); extension.enable(); "
      "var registered = call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']);");
  if (style == QStringLiteral("esm")) {
    source.remove(
        QRegularExpression(QStringLiteral("^import .*$"), QRegularExpression::MultilineOption));
    source.replace(QRegularExpression(QStringLiteral("^export default class (\\w+)"),
                                      QRegularExpression::MultilineOption),
                   QStringLiteral("var \\1 = class"));
    source.prepend(QStringLiteral(
        "var Gio = imports.gi.Gio, GLib = imports.gi.GLib, Shell = imports.gi.Shell;\n"
        "class Extension { constructor(metadata) { this.metadata = metadata; } }\n"));
    enable = QStringLiteral(
        "var extension = new FrontWindowExtension({}); extension.enable(); "
        "var registered = call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']);");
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
    // Registering (Kelvra, as :1.7) announces the window in front to Kelvra
    // alone; each focus change does again.
    EXPECT_EQ(evaluate(engine, "JSON.stringify(registered)"),
              QStringLiteral(R"({"sender":":1.7","value":null,"error":null})"));
    EXPECT_EQ(
        evaluate(engine, "JSON.stringify(emitted[0])"),
        QStringLiteral(
            R"json([":1.7","FocusChanged","(ssssi)",["org.gnome.Nautilus.desktop","org.gnome.Nautilus",)json"
            R"json("org.gnome.Nautilus","Home",100]])json"));
    engine.evaluate(QStringLiteral("global.display.focus_window = windows[2]; focusHandler();"));
    EXPECT_EQ(evaluate(engine, "JSON.stringify(emitted[1][3])"),
              QStringLiteral(R"(["","foot","foot","~",300])"));
    engine.evaluate(QStringLiteral("global.display.focus_window = null; focusHandler();"));
    EXPECT_EQ(evaluate(engine, "JSON.stringify(call(':1.7', 'GetFocusedWindow', []).value)"),
              QStringLiteral(R"(["","","","",0])"));
    // Disabling (by the user, or by the shell at the lock screen) says "no
    // window" last, then leaves nothing behind on the bus or the display.
    engine.evaluate(QStringLiteral("global.display.focus_window = windows[1]; focusHandler();"));
    engine.evaluate(QStringLiteral("extension.disable();"));
    EXPECT_EQ(evaluate(engine, "JSON.stringify(emitted[emitted.length - 1])"),
              QStringLiteral(R"json([":1.7","FocusChanged","(ssssi)",["","","","",0]])json"));
    EXPECT_EQ(evaluate(engine, "exported === null || exported.path === null"),
              QStringLiteral("true"));
    EXPECT_EQ(evaluate(engine, "focusHandler"), QStringLiteral("null"));
    EXPECT_EQ(evaluate(engine, "Object.keys(watches).length"), QStringLiteral("0"));
  }
}

// Only the Kelvra that registered with the token it wrote is served: another
// program on the session bus neither learns the window in front nor
// minimises, closes or brings back anyone's windows, and hears no signal.
TEST(GnomeShellExtension, ServesOnlyTheKelvraThatRegistered) {
  for (const auto& style : kStyles) {
    SCOPED_TRACE(style.toStdString());
    QJSEngine engine;
    loadExtension(engine, style);
    const auto denied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    for (const char* request :
         {"call(':1.9', 'GetFocusedWindow', [])", "call(':1.9', 'MinimizeWindows', ['org.mozilla.firefox', 0])",
          "call(':1.9', 'CloseWindows', ['foot', 0])", "call(':1.9', 'RestoreWindows', ['foot', 0])",
          "call(':1.9', 'Register', ['guessed-token-0123456789'])", "call(':1.9', 'Register', [''])"}) {
      EXPECT_EQ(evaluate(engine, (std::string(request) + ".error").c_str()), denied) << request;
    }
    EXPECT_EQ(evaluate(engine, "windows.map(function (w) { return w.minimizedCount + w.deleted; }).join('')"),
              QStringLiteral("0000"));
    engine.evaluate(QStringLiteral("global.display.focus_window = windows[1]; focusHandler();"));
    EXPECT_EQ(evaluate(engine, "emitted.every(function (e) { return e[0] === ':1.7'; })"),
              QStringLiteral("true"));

    // Kelvra quits: its name leaves the bus, and nobody is served until a
    // Kelvra registers again, with the token of its own start.
    engine.evaluate(QStringLiteral("leave(':1.7'); emitted = [];"));
    engine.evaluate(QStringLiteral("global.display.focus_window = windows[0]; focusHandler();"));
    EXPECT_EQ(evaluate(engine, "emitted.length"), QStringLiteral("0"));
    EXPECT_EQ(evaluate(engine, "call(':1.7', 'GetFocusedWindow', []).error"), denied);
    engine.evaluate(QStringLiteral(
        "files['/run/user/1000/kelvra/front-window-client'] = 'next-start-token-fedcba9876543210';"));
    EXPECT_EQ(evaluate(engine, "call(':1.9', 'Register', ['k3lvra-token-0123456789abcdef']).error"), denied);
    EXPECT_EQ(evaluate(engine, "String(call(':1.12', 'Register', ['next-start-token-fedcba9876543210']).error)"),
              QStringLiteral("null"));
    EXPECT_EQ(evaluate(engine, "JSON.stringify(call(':1.12', 'GetFocusedWindow', []).value)"),
              QStringLiteral(R"(["org.gnome.Nautilus.desktop","org.gnome.Nautilus","org.gnome.Nautilus","Home",100])"));
    EXPECT_EQ(evaluate(engine, "call(':1.7', 'GetFocusedWindow', []).error"), denied);
    // Without a token file nobody can register.
    engine.evaluate(QStringLiteral("files = {};"));
    EXPECT_EQ(evaluate(engine, "call(':1.13', 'Register', ['']).error"), denied);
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
      {"by the shell's app id", "'MinimizeWindows', ['org.mozilla.firefox', 0]", "1", "-x--"},
      {"by WM_CLASS", "'CloseWindows', ['foot', 0]", "1", "--x-"},
      {"a pid narrows to that process", "'MinimizeWindows', ['org.mozilla.firefox', 200]", "1", "-x--"},
      // Sandboxed applications share namespace pids: a pid alone picks nothing.
      {"the pid of another application", "'MinimizeWindows', ['org.gnome.Nautilus', 200]", "0", "----"},
      {"never the shell's own windows", "'CloseWindows', ['org.gnome.Shell', 0]", "0", "----"},
      {"an empty name matches nothing", "'CloseWindows', ['', 0]", "0", "----"},
  };
  for (const auto& style : kStyles) {
    for (const auto& c : cases) {
      QJSEngine engine;
      loadExtension(engine, style);
      EXPECT_EQ(evaluate(engine, (std::string("String(call(':1.7', ") + c.call + ").value)").c_str()),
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
        evaluate(engine, "String(call(':1.7', 'MinimizeWindows', ['org.mozilla.firefox', 200]).value)"),
        QStringLiteral("1"));
    // The shell switches the extension off at the lock screen and on again at
    // the unlock (Kelvra registers again): what it minimised before is still
    // its own.
    ASSERT_FALSE(engine
                     .evaluate(QStringLiteral(
                         "extension.disable(); extension.enable(); "
                         "call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']);"))
                     .isError());
    // The user minimised the terminal; the application of Files is no block's.
    engine.evaluate(QStringLiteral("windows[2].minimize();"));
    EXPECT_EQ(evaluate(engine, "String(call(':1.7', 'RestoreWindows', ['foot', 0]).value)"),
              QStringLiteral("0"));
    EXPECT_EQ(
        evaluate(engine, "String(call(':1.7', 'RestoreWindows', ['org.mozilla.firefox', 200]).value)"),
        QStringLiteral("1"));
    EXPECT_EQ(
        evaluate(engine, "windows.map(function (w) { return w.minimized ? 'm' : '-'; }).join('')"),
        QStringLiteral("--m-"));
    // Once brought back it is no longer ours: a second restore does nothing,
    // nor does one after the user minimised it again.
    engine.evaluate(QStringLiteral("windows[1].minimize();"));
    EXPECT_EQ(
        evaluate(engine, "String(call(':1.7', 'RestoreWindows', ['org.mozilla.firefox', 200]).value)"),
        QStringLiteral("0"));
    EXPECT_EQ(evaluate(engine, "String(windows[1].unminimizedCount)"), QStringLiteral("1"));
  }
}

}  // namespace
}  // namespace kelvra::platform
