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

// The token Kelvra writes into its runtime folder (the user's own, 0700)
// each time it starts; empty when there is none.
function clientToken() {
    try {
        const path = GLib.build_filenamev([GLib.get_user_runtime_dir(), 'kelvra', 'front-window-client']);
        const [ok, bytes] = GLib.file_get_contents(path);
        return ok ? new TextDecoder().decode(bytes).trim() : '';
    } catch (e) {
        return '';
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
// minimise or close another's windows. The client is forgotten when its
// connection leaves the bus.
class FrontWindowReporter {
    // `minimized`: the windows MinimizeWindows minimised, which RestoreWindows
    // may bring back; the extension keeps it across the switch-off at the lock
    // screen, so a block that ends after the unlock still finds them.
    constructor(minimized) {
        this._bus = Gio.DBus.session;
        this._client = null;
        this._clientWatch = 0;
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._object.export(this._bus, OBJECT_PATH);
        this._focusId = global.display.connect('notify::focus-window', () => this._emitFocus());
        this._minimized = minimized;
    }

    // The last word is "no window": while the shell keeps the extension
    // off (switched off, or the screen locked) nothing is in front for Kelvra,
    // which registers again once it is back on.
    destroy() {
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
        const expected = clientToken();
        if (expected.length < 16 || token !== expected) {
            invocation.return_dbus_error(ACCESS_DENIED, 'Only Kelvra may register.');
            return;
        }
        this._setClient(invocation.get_sender());
        invocation.return_value(null);
        this._emitFocus();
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
        this._reporter = new FrontWindowReporter(this._minimized);
    }

    disable() {
        this._reporter.destroy();
        this._reporter = null;
    }
}

function init() {
    return new FrontWindowExtension();
}
