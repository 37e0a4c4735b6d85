// The GNOME Shell extension in both its styles (43-44 scripts, 45+ modules),
// run in a JavaScript engine against stand-ins of the shell's objects: what
// it publishes and which windows its requests act on.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace kelvra::platform {
namespace {

// imports.gi, global and three windows: Files (focused), a Flatpak Firefox
// and a terminal without an entry; the shell's own panel skips the taskbar.
// The session bus records the signals it sends and who they go to, and the
// name watches; the runtime folder holds Kelvra's token. `call` makes a
// method call as a given bus name and answers the invocation's outcome
// (value and error stay undefined while it is not answered).
//
// GIO's file operations answer at once, as its worker threads would, except
// what would block there: opening a FIFO (its callback waits in `stalled`).
// A file is a string (a regular file of this user's) or says more: type
// 'regular', 'fifo', 'directory' or 'link' (to `target`), `uid`, `data`, a
// `size` other than the data's, and `swapTo`, what takes its place once it
// has been looked at. Timeouts wait in `timeouts` until `fireTimeouts()`.
const char* kShell = R"(
  var emitted = [];
  var exported = null;
  var watches = {};
  var nextWatch = 1;
  var uid = 1000;
  var tokenPath = '/run/user/1000/kelvra/front-window-client';
  var files = {};
  files[tokenPath] = 'k3lvra-token-0123456789abcdef\n';
  var opened = [];
  var stalled = [];
  var timeouts = {};
  var nextTimeout = 1;
  function fireTimeouts() {
    Object.keys(timeouts).forEach(function (id) {
      var fn = timeouts[id];
      delete timeouts[id];
      fn();
    });
  }
  function Variant(signature, value) { this.signature = signature; this.value = value; }
  function TextDecoder() {}
  TextDecoder.prototype.decode = function (bytes) { return bytes; };
  var FileType = { REGULAR: 1, DIRECTORY: 2, SYMBOLIC_LINK: 3, SPECIAL: 4 };
  var NOFOLLOW = 1;
  function entry(path) {
    var f = files[path];
    if (f === undefined) return null;
    return typeof f === 'string' ? { type: 'regular', uid: uid, data: f } : f;
  }
  function infoOf(f) {
    var types = { regular: FileType.REGULAR, directory: FileType.DIRECTORY, link: FileType.SYMBOLIC_LINK,
                  fifo: FileType.SPECIAL };
    return { get_file_type: function () { return types[f.type]; },
             get_attribute_uint32: function (name) { return name === 'unix::uid' ? f.uid : 0; },
             get_size: function () { return f.size !== undefined ? f.size : (f.data || '').length; } };
  }
  function follow(f) { return f && f.type === 'link' ? follow(f.target) : f; }
  function makeStream(f) {
    return {
      query_info_async: function (attributes, priority, cancellable, callback) { callback(this, {}); },
      query_info_finish: function () { return infoOf(f); },
      read_bytes_async: function (count, priority, cancellable, callback) { callback(this, { count: count }); },
      read_bytes_finish: function (result) {
        var data = (f.data || '').substring(0, result.count);
        return { get_size: function () { return data.length; }, toArray: function () { return data; } };
      },
      close_async: function (priority, cancellable, callback) { if (callback) callback(this, {}); },
      close_finish: function () { return true; },
    };
  }
  function makeFile(path) {
    return {
      query_info_async: function (attributes, flags, priority, cancellable, callback) {
        callback(this, { flags: flags });
      },
      query_info_finish: function (result) {
        var f = entry(path);
        if (f && f.swapTo !== undefined) files[path] = f.swapTo;
        if (!(result.flags & NOFOLLOW)) f = follow(f);
        if (!f) throw new Error('No such file');
        return infoOf(f);
      },
      read_async: function (priority, cancellable, callback) {
        var self = this;
        var f = follow(entry(path));
        opened.push(path);
        if (f && f.type === 'fifo') stalled.push(function () { callback(self, {}); });
        else callback(self, {});
      },
      read_finish: function () {
        var f = follow(entry(path));
        if (!f || f.type === 'directory') throw new Error('Cannot open');
        return makeStream(f);
      },
    };
  }
  var session = {
    emit_signal: function (destination, path, iface, name, variant) {
      emitted.push([destination, name, variant.signature, variant.value]);
    },
  };
  var imports = { gi: {
    GLib: {
      Variant: Variant,
      PRIORITY_DEFAULT: 0,
      SOURCE_REMOVE: false,
      get_user_runtime_dir: function () { return '/run/user/1000'; },
      build_filenamev: function (parts) { return parts.join('/'); },
      timeout_add: function (priority, ms, fn) { var id = nextTimeout++; timeouts[id] = fn; return id; },
      source_remove: function (id) { delete timeouts[id]; },
    },
    Gio: {
      DBus: { session: session },
      BusNameWatcherFlags: { NONE: 0 },
      FileType: FileType,
      FileQueryInfoFlags: { NONE: 0, NOFOLLOW_SYMLINKS: NOFOLLOW },
      File: { new_for_path: makeFile },
      Credentials: { new: function () { return { get_unix_user: function () { return uid; } }; } },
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
    var outcome = { sender: sender, value: undefined, error: undefined };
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
    EXPECT_EQ(evaluate(engine, "JSON.stringify(registered)"), QStringLiteral(R"({"sender":":1.7","value":null})"));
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
    // Nor does a program that read the token take Kelvra's place while
    // Kelvra's connection lives (Kelvra itself may register again).
    EXPECT_EQ(evaluate(engine, "call(':1.9', 'Register', ['k3lvra-token-0123456789abcdef']).error"),
              QStringLiteral("io.kelvra.FrontWindow.GnomeShell1.Error.AlreadyRegistered"));
    EXPECT_EQ(evaluate(engine, "call(':1.9', 'GetFocusedWindow', []).error"), denied);
    EXPECT_EQ(evaluate(engine, "String(call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']).value)"),
              QStringLiteral("null"));
    engine.evaluate(QStringLiteral("global.display.focus_window = windows[1]; focusHandler();"));
    EXPECT_EQ(evaluate(engine, "emitted.every(function (e) { return e[0] === ':1.7'; })"),
              QStringLiteral("true"));

    // Kelvra quits: its name leaves the bus, and nobody is served until a
    // Kelvra registers again, with the token of its own start.
    engine.evaluate(QStringLiteral("leave(':1.7'); emitted = [];"));
    engine.evaluate(QStringLiteral("global.display.focus_window = windows[0]; focusHandler();"));
    EXPECT_EQ(evaluate(engine, "emitted.length"), QStringLiteral("0"));
    EXPECT_EQ(evaluate(engine, "call(':1.7', 'GetFocusedWindow', []).error"), denied);
    engine.evaluate(QStringLiteral("files[tokenPath] = 'next-start-token-fedcba9876543210';"));
    EXPECT_EQ(evaluate(engine, "call(':1.9', 'Register', ['k3lvra-token-0123456789abcdef']).error"), denied);
    EXPECT_EQ(evaluate(engine, "String(call(':1.12', 'Register', ['next-start-token-fedcba9876543210']).value)"),
              QStringLiteral("null"));
    EXPECT_EQ(evaluate(engine, "JSON.stringify(call(':1.12', 'GetFocusedWindow', []).value)"),
              QStringLiteral(R"(["org.gnome.Nautilus.desktop","org.gnome.Nautilus","org.gnome.Nautilus","Home",100])"));
    EXPECT_EQ(evaluate(engine, "call(':1.7', 'GetFocusedWindow', []).error"), denied);
    // Without a token file nobody can register.
    engine.evaluate(QStringLiteral("files = {};"));
    EXPECT_EQ(evaluate(engine, "call(':1.13', 'Register', ['']).error"), denied);
  }
}

// The token is read without the shell ever waiting: what is no small regular
// file of this user's at the token's path is refused at once, unopened (a
// FIFO would block the opener), and a link is not followed.
TEST(GnomeShellExtension, RefusesAnyTokenFileButASmallRegularOneOfTheUsersAtOnce) {
  struct Case {
    const char* name;
    const char* file;  // JavaScript: what lies at the token's path
  };
  const Case cases[] = {
      {"a FIFO", "{ type: 'fifo', uid: uid }"},
      {"a link to the token", "{ type: 'link', uid: uid, target: 'k3lvra-token-0123456789abcdef\\n' }"},
      {"a link to an endless device", "{ type: 'link', uid: uid, target: { type: 'fifo', uid: 0 } }"},
      {"a folder", "{ type: 'directory', uid: uid }"},
      {"another user's file", "{ type: 'regular', uid: 0, data: 'k3lvra-token-0123456789abcdef\\n' }"},
      {"a file too big to be a token",
       "{ type: 'regular', uid: uid, data: 'k3lvra-token-0123456789abcdef\\n', size: 1048576 }"},
      {"swapped for a bigger file once looked at",
       "{ type: 'regular', uid: uid, data: 'k3lvra-token-0123456789abcdef\\n', "
       "swapTo: { type: 'regular', uid: uid, data: 'k3lvra-token-0123456789abcdef\\n', size: 100000 } }"},
      {"nothing", "undefined"},
  };
  for (const auto& style : kStyles) {
    for (const auto& c : cases) {
      SCOPED_TRACE(style.toStdString() + ": " + c.name);
      QJSEngine engine;
      loadExtension(engine, style);
      engine.evaluate(QStringLiteral("leave(':1.7'); opened = []; files[tokenPath] = ") + QString::fromLatin1(c.file));
      EXPECT_EQ(evaluate(engine, "call(':1.9', 'Register', ['k3lvra-token-0123456789abcdef']).error"),
                QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
      EXPECT_EQ(evaluate(engine, "stalled.length + ' ' + Object.keys(timeouts).length"), QStringLiteral("0 0"))
          << "nothing left waiting";
      EXPECT_EQ(evaluate(engine, "opened.filter(function (p) { var f = files[p]; "
                                 "return f && (f.type === 'fifo' || f.type === 'link'); }).length"),
                QStringLiteral("0"));
    }
  }
}

// A FIFO put in the token file's place between the look and the open keeps a
// worker of GIO's waiting, never the shell: the Register is refused once a
// second has passed, later ones at once while that open still waits, and the
// token is read again once it has ended.
TEST(GnomeShellExtension, AnOpenThatNeverEndsIsRefusedAfterASecond) {
  for (const auto& style : kStyles) {
    SCOPED_TRACE(style.toStdString());
    QJSEngine engine;
    loadExtension(engine, style);
    engine.evaluate(QStringLiteral(
        "leave(':1.7'); files[tokenPath] = { type: 'regular', uid: uid, data: 'k3lvra-token-0123456789abcdef\\n', "
        "swapTo: { type: 'fifo', uid: uid } };"
        "var first = call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']);"
        "var second = call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']);"));
    EXPECT_EQ(evaluate(engine, "String(first.error) + ' ' + String(second.error) + ' ' + stalled.length"),
              QStringLiteral("undefined undefined 1"))
        << "both wait on the one read";
    engine.evaluate(QStringLiteral("fireTimeouts();"));
    const auto denied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(evaluate(engine, "first.error"), denied);
    EXPECT_EQ(evaluate(engine, "second.error"), denied);
    EXPECT_EQ(evaluate(engine, "call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']).error"), denied);
    EXPECT_EQ(evaluate(engine, "stalled.length"), QStringLiteral("1")) << "no second worker kept waiting";
    // The FIFO got a writer; Kelvra writes its token again.
    engine.evaluate(QStringLiteral("files[tokenPath] = 'k3lvra-token-0123456789abcdef\\n'; stalled.pop()();"));
    EXPECT_EQ(evaluate(engine, "String(call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']).value)"),
              QStringLiteral("null"));
    // Switched off while a Register waits: it is answered, not left hanging.
    engine.evaluate(QStringLiteral(
        "leave(':1.7'); files[tokenPath] = { type: 'regular', uid: uid, data: 'k3lvra-token-0123456789abcdef\\n', "
        "swapTo: { type: 'fifo', uid: uid } };"
        "var waiting = call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']); extension.disable();"));
    EXPECT_EQ(evaluate(engine, "waiting.error"), denied);
    EXPECT_EQ(evaluate(engine, "Object.keys(timeouts).length"), QStringLiteral("0"));
    // Switched on again while that open still waits: a Register waits on it
    // for a second at most, as any other.
    engine.evaluate(QStringLiteral(
        "extension.enable(); var again = call(':1.7', 'Register', ['k3lvra-token-0123456789abcdef']);"));
    EXPECT_EQ(evaluate(engine, "String(again.error)"), QStringLiteral("undefined"));
    engine.evaluate(QStringLiteral("fireTimeouts();"));
    EXPECT_EQ(evaluate(engine, "again.error"), denied);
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

// The extension under gjs, with the real GIO, on the test's own session bus
// (gjs_host.js stands in for the shell's objects): whatever lies at the
// token's path, Register is answered and the shell's main loop stays free.
class ExtensionUnderGjs {
 public:
  bool start(const QString& gjs, const QString& style) {
    QFile resource(QStringLiteral(":/kelvra/platform/gnome_shell_extension/") + style + QStringLiteral("/extension.js"));
    const QString copy = m_folder.filePath(QStringLiteral("extension.js"));
    QFile::remove(copy);
    if (!resource.copy(copy)) return false;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(gjs, {QStringLiteral(KELVRA_PLATFORM_FIXTURES "/gnome_shell_extension_host.js"), copy, style});
    if (!m_process.waitForStarted(10000)) return false;
    while (!m_process.canReadLine()) {
      if (!m_process.waitForReadyRead(30000)) return false;
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (!line.startsWith(QStringLiteral("ready "))) return false;
    m_name = line.mid(6);
    return true;
  }
  ~ExtensionUnderGjs() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  // A call as `bus`, waiting up to 10 s (the D-Bus error when none came).
  QDBusMessage call(QDBusConnection bus, const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments = {}) const {
    auto message = QDBusMessage::createMethodCall(m_name, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 10000);
  }
  QDBusMessage registerAs(QDBusConnection bus, const QString& token) const {
    return call(bus, QStringLiteral("/io/kelvra/FrontWindow/GnomeShell"),
                QStringLiteral("io.kelvra.FrontWindow.GnomeShell1"), QStringLiteral("Register"), {token});
  }
  bool loopIsFree() const {
    return call(QDBusConnection::sessionBus(), QStringLiteral("/io/kelvra/Test"), QStringLiteral("io.kelvra.Test"),
                QStringLiteral("Ping"))
               .type() == QDBusMessage::ReplyMessage;
  }

 private:
  QTemporaryDir m_folder;
  QProcess m_process;
  QString m_name;
};

TEST(GnomeShellExtensionUnderGjs, WhatLiesAtTheTokenPathNeverHoldsTheShell) {
  const QString gjs = QStandardPaths::findExecutable(QStringLiteral("gjs"));
  if (gjs.isEmpty()) GTEST_SKIP() << "gjs is not installed (Debian: gjs)";
  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/kelvra");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/front-window-client");
  const QString elsewhere = folder + QStringLiteral("/elsewhere");
  const QString token = QStringLiteral("k3lvra-token-0123456789abcdef");
  auto write = [](const QString& file, const QByteArray& text) {
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
  };
  const auto denied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
  struct Case {
    const char* name;
    std::function<bool()> setUp;
    QString error;  // empty: registered
  };
  std::vector<Case> cases = {
      {"a FIFO", [&] { return ::mkfifo(path.toLocal8Bit().constData(), 0600) == 0; }, denied},
      {"a link to an endless device", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); }, denied},
      {"a link to the token", [&] { return write(elsewhere, token.toUtf8() + "\n") && QFile::link(elsewhere, path); },
       denied},
      {"a folder", [&] { return QDir().mkdir(path); }, denied},
      {"a file too big to be a token", [&] { return write(path, token.toUtf8() + "\n" + QByteArray(1 << 20, 'x')); },
       denied},
      {"the token", [&] { return write(path, token.toUtf8() + "\n"); }, QString()},
  };
  if (::geteuid() == 0) {
    cases.insert(cases.begin(), {"another user's file", [&] {
                                   return write(path, token.toUtf8() + "\n") &&
                                          ::chown(path.toLocal8Bit().constData(), 65534, 65534) == 0;
                                 },
                                 denied});
  }
  for (const auto& style : kStyles) {
    SCOPED_TRACE(style.toStdString());
    ExtensionUnderGjs shell;
    ASSERT_TRUE(shell.start(gjs, style));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      QFile::remove(path);
      QDir().rmdir(path);
      QFile::remove(elsewhere);
      ASSERT_TRUE(c.setUp());
      const auto reply = shell.registerAs(QDBusConnection::sessionBus(), token);
      EXPECT_EQ(reply.errorName().toStdString(), c.error.toStdString()) << reply.errorMessage().toStdString();
      EXPECT_TRUE(shell.loopIsFree());
    }
    // Registered: a second program with the token does not take its place.
    auto second = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second-client"));
    EXPECT_EQ(shell.registerAs(second, token).errorName().toStdString(),
              "io.kelvra.FrontWindow.GnomeShell1.Error.AlreadyRegistered");
    QDBusConnection::disconnectFromBus(second.name());
    QFile::remove(path);
  }
}

}  // namespace
}  // namespace kelvra::platform
