// Publishes the focused window on the session bus for Kelvra (GNOME Shell 43
// and 44, whose extensions are scripts with init()). Keep in step with
// ../esm/extension.js: the D-Bus interface is the same.
// It runs in the "user" session mode only (metadata.json): the shell switches
// it off while the screen is locked and on again at unlock, and switching off
// reports "no window", so the lock screen counts for no application.
/* exported init */
const { Gio, GLib, Shell } = imports.gi;

const OBJECT_PATH = '/io/kelvra/FrontWindow/GnomeShell';
const INTERFACE_NAME = 'io.kelvra.FrontWindow.GnomeShell1';
const INTERFACE_XML = `
<node>
  <interface name="io.kelvra.FrontWindow.GnomeShell1">
    <method name="Register">
      <arg type="s" direction="in" name="token"/>
    </method>
    <method name="GetFocusedWindow">
      <arg type="s" direction="out" name="appId"/>
      <arg type="s" direction="out" name="wmClass"/>
      <arg type="s" direction="out" name="wmClassInstance"/>
      <arg type="s" direction="out" name="title"/>
      <arg type="i" direction="out" name="pid"/>
    </method>
    <method name="MinimizeWindows">
      <arg type="s" direction="in" name="appId"/>
      <arg type="i" direction="in" name="pid"/>
      <arg type="u" direction="out" name="count"/>
    </method>
    <method name="CloseWindows">
      <arg type="s" direction="in" name="appId"/>
      <arg type="i" direction="in" name="pid"/>
      <arg type="u" direction="out" name="count"/>
    </method>
    <method name="RestoreWindows">
      <arg type="s" direction="in" name="appId"/>
      <arg type="i" direction="in" name="pid"/>
      <arg type="u" direction="out" name="count"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s" name="appId"/>
      <arg type="s" name="wmClass"/>
      <arg type="s" name="wmClassInstance"/>
      <arg type="s" name="title"/>
      <arg type="i" name="pid"/>
    </signal>
  </interface>
</node>`;
const ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied';
// Another connection registered first and is still on the bus.
const ALREADY_REGISTERED = 'io.kelvra.FrontWindow.GnomeShell1.Error.AlreadyRegistered';

// The token Kelvra writes into its runtime folder (the user's own, 0700)
// each time it starts: 32 hexadecimal digits and a line feed.
const TOKEN_MAX_BYTES = 64;
const TOKEN_READ_DEADLINE_MS = 1000;
const TOKEN_ATTRIBUTES = 'standard::type,standard::size,unix::uid';

// A regular file of this user's, of a few bytes at most; looked at without
// following a link, so a link is none.
function isTokenFile(info) {
    return info.get_file_type() === Gio.FileType.REGULAR &&
        info.get_attribute_uint32('unix::uid') === Gio.Credentials.new().get_unix_user() &&
        info.get_size() <= TOKEN_MAX_BYTES;
}

// Reads the token file through GIO's worker threads, never on the shell's
// main loop: the path is looked at first, then the file opened is looked at
// again (it may have been swapped meanwhile), then at most TOKEN_MAX_BYTES
// are read. `done` gets the token, or '' for anything else.
function readTokenFile(done) {
    const file = Gio.File.new_for_path(
        GLib.build_filenamev([GLib.get_user_runtime_dir(), 'kelvra', 'front-window-client']));
    file.query_info_async(TOKEN_ATTRIBUTES, Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, GLib.PRIORITY_DEFAULT, null,
        (looked, lookResult) => {
            try {
                if (!isTokenFile(looked.query_info_finish(lookResult))) {
                    done('');
                    return;
                }
            } catch (e) {
                done('');
                return;
            }
            file.read_async(GLib.PRIORITY_DEFAULT, null, (opened, openResult) => {
                let stream;
                try {
                    stream = opened.read_finish(openResult);
                } catch (e) {
                    done('');
                    return;
                }
                const finish = token => {
                    stream.close_async(GLib.PRIORITY_DEFAULT, null, (closed, closeResult) => {
                        try {
                            closed.close_finish(closeResult);
                        } catch (e) {
                            // Nothing was written; nothing is lost.
                        }
                    });
                    done(token);
                };
                stream.query_info_async(TOKEN_ATTRIBUTES, GLib.PRIORITY_DEFAULT, null, (same, sameResult) => {
                    try {
                        if (!isTokenFile(same.query_info_finish(sameResult))) {
                            finish('');
                            return;
                        }
                    } catch (e) {
                        finish('');
                        return;
                    }
                    stream.read_bytes_async(TOKEN_MAX_BYTES + 1, GLib.PRIORITY_DEFAULT, null, (read, readResult) => {
                        try {
                            const bytes = read.read_bytes_finish(readResult);
                            finish(bytes.get_size() <= TOKEN_MAX_BYTES
                                ? new TextDecoder().decode(bytes.toArray()).trim() : '');
                        } catch (e) {
                            finish('');
                        }
                    });
                });
            });
        });
}

// Every Register waits on the one read under way. A read that takes longer
// than TOKEN_READ_DEADLINE_MS is answered '' (refused); until it ends no other
// read starts, so a FIFO put in the file's place between the look and the
// open keeps one worker thread waiting, never the shell nor more threads.
class TokenReader {
    constructor() {
        this._waiting = [];
        this._read = null;
        this._deadline = 0;
    }

    read(done) {
        if (this._read !== null && this._read.late) {
            done('');
            return;
        }
        this._waiting.push(done);
        if (!this._deadline) {
            this._deadline = GLib.timeout_add(GLib.PRIORITY_DEFAULT, TOKEN_READ_DEADLINE_MS, () => {
                this._deadline = 0;
                if (this._read !== null)
                    this._read.late = true;
                this._answer('');
                return GLib.SOURCE_REMOVE;
            });
        }
        if (this._read !== null)
            return;
        const read = {late: false};
        this._read = read;
        readTokenFile(token => {
            if (this._read === read)
                this._read = null;
            if (!read.late)
                this._answer(token);
        });
    }

    // Answers whoever waits: refused.
    cancel() {
        this._answer('');
    }

    _answer(token) {
        if (this._deadline) {
            GLib.source_remove(this._deadline);
            this._deadline = 0;
        }
        const waiting = this._waiting;
        this._waiting = [];
        waiting.forEach(done => done(token));
    }
}

function describe(window) {
    if (!window)
        return ['', '', '', '', 0];
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    return [
        app ? app.get_id() || '' : '',
        window.get_wm_class() || '',
        window.get_wm_class_instance() || '',
        window.get_title() || '',
        window.get_pid() > 0 ? window.get_pid() : 0,
    ];
}

// The windows of one application: those whose shell app id (with or without
// ".desktop") or WM_CLASS names it and, when a pid is given, whose process is
// that one too. Sandboxed applications share namespace pids (Flatpak's 2), so
// a pid alone never picks a window.
function windowsOf(appId, pid) {
    const tracker = Shell.WindowTracker.get_default();
    return global.get_window_actors().map(actor => actor.get_meta_window()).filter(window => {
        if (window.skip_taskbar || appId === '')
            return false;
        if (pid > 0 && window.get_pid() !== pid)
            return false;
        const app = tracker.get_window_app(window);
        const id = app ? (app.get_id() || '').replace(/\.desktop$/, '') : '';
        return id === appId || window.get_wm_class() === appId || window.get_wm_class_instance() === appId;
    });
}

// Serves one client only: the Kelvra that registered with the token it
// wrote when it started. Every call from any other connection is refused,
// and the focus is told to that client alone, never broadcast: without the
// extension no program on Wayland sees which window is in front, nor may it
// minimise or close another's windows. Nobody takes the client's place
// while its connection is on the bus (a second Register is refused, however
// good its token): a program that read the token cannot silence Kelvra and
// leave it believing an old window is in front. The client is forgotten when
// its connection leaves the bus.
class FrontWindowReporter {
    // `minimized`: the windows MinimizeWindows minimised, which RestoreWindows
    // may bring back; the extension keeps it across the switch-off at the lock
    // screen, so a block that ends after the unlock still finds them. `tokens`:
    // the token file's reader, kept likewise.
    constructor(minimized, tokens) {
        this._bus = Gio.DBus.session;
        this._client = null;
        this._clientWatch = 0;
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._object.export(this._bus, OBJECT_PATH);
        this._focusId = global.display.connect('notify::focus-window', () => this._emitFocus());
        this._minimized = minimized;
        this._tokens = tokens;
    }

    // The last word is "no window": while the shell keeps the extension
    // off (switched off, or the screen locked) nothing is in front for Kelvra,
    // which registers again once it is back on.
    destroy() {
        this._tokens.cancel();
        global.display.disconnect(this._focusId);
        this._emit(describe(null));
        this._setClient(null);
        this._object.unexport();
        this._object = null;
    }

    _setClient(name) {
        if (this._clientWatch)
            Gio.bus_unwatch_name(this._clientWatch);
        this._clientWatch = 0;
        this._client = name;
        if (name === null)
            return;
        this._clientWatch = Gio.bus_watch_name_on_connection(this._bus, name,
            Gio.BusNameWatcherFlags.NONE, null, () => {
                if (this._client === name)
                    this._setClient(null);
            });
    }

    _emitFocus() {
        this._emit(describe(global.display.focus_window));
    }

    _emit(description) {
        if (this._client === null)
            return;
        try {
            this._bus.emit_signal(this._client, OBJECT_PATH, INTERFACE_NAME, 'FocusChanged',
                new GLib.Variant('(ssssi)', description));
        } catch (e) {
            // The client left; its watch forgets it.
        }
    }

    // Whether the call comes from the registered client; refused otherwise.
    _fromClient(invocation) {
        if (this._client !== null && invocation.get_sender() === this._client)
            return true;
        invocation.return_dbus_error(ACCESS_DENIED, 'Only the Kelvra that registered may use this.');
        return false;
    }

    RegisterAsync([token], invocation) {
        const sender = invocation.get_sender();
        this._tokens.read(expected => {
            if (expected.length < 16 || token !== expected || this._object === null) {
                invocation.return_dbus_error(ACCESS_DENIED, 'Only Kelvra may register.');
                return;
            }
            if (this._client !== null && this._client !== sender) {
                invocation.return_dbus_error(ALREADY_REGISTERED,
                    'Another program is registered; it is served until it leaves the bus.');
                return;
            }
            this._setClient(sender);
            invocation.return_value(null);
            this._emitFocus();
        });
    }

    GetFocusedWindowAsync(params, invocation) {
        if (this._fromClient(invocation))
            invocation.return_value(new GLib.Variant('(ssssi)', describe(global.display.focus_window)));
    }

    MinimizeWindowsAsync([appId, pid], invocation) {
        if (!this._fromClient(invocation))
            return;
        const windows = windowsOf(appId, pid).filter(window => window.can_minimize());
        windows.filter(window => !window.minimized).forEach(window => {
            window.minimize();
            this._minimized.add(window);
        });
        invocation.return_value(new GLib.Variant('(u)', [windows.length]));
    }

    // Un-minimises the application's windows that MinimizeWindows minimised
    // and that are still minimised; never one the user minimised.
    RestoreWindowsAsync([appId, pid], invocation) {
        if (!this._fromClient(invocation))
            return;
        const current = windowsOf(appId, pid);
        const ours = current.filter(window => this._minimized.has(window));
        ours.forEach(window => this._minimized.delete(window));
        const all = global.get_window_actors().map(actor => actor.get_meta_window());
        [...this._minimized].filter(window => !all.includes(window)).forEach(window => this._minimized.delete(window));
        const restored = ours.filter(window => window.minimized);
        restored.forEach(window => window.unminimize());
        invocation.return_value(new GLib.Variant('(u)', [restored.length]));
    }

    CloseWindowsAsync([appId, pid], invocation) {
        if (!this._fromClient(invocation))
            return;
        const windows = windowsOf(appId, pid).filter(window => window.can_close());
        windows.forEach(window => window.delete(global.get_current_time()));
        invocation.return_value(new GLib.Variant('(u)', [windows.length]));
    }
}

class FrontWindowExtension {
    enable() {
        if (!this._minimized) this._minimized = new Set();
        if (!this._tokens) this._tokens = new TokenReader();
        this._reporter = new FrontWindowReporter(this._minimized, this._tokens);
    }

    disable() {
        this._reporter.destroy();
        this._reporter = null;
    }
}

function init() {
    return new FrontWindowExtension();
}
