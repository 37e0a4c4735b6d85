// Publishes the focused window on the session bus for Kelvra (GNOME Shell 45
// and later, whose extensions are modules). Keep in step with
// ../legacy/extension.js: the D-Bus interface is the same.
// It runs in the "user" session mode only (metadata.json): the shell switches
// it off while the screen is locked and on again at unlock, and switching off
// reports "no window", so the lock screen counts for no application.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Shell from 'gi://Shell';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const OBJECT_PATH = '/io/kelvra/FrontWindow/GnomeShell';
const INTERFACE_XML = `
<node>
  <interface name="io.kelvra.FrontWindow.GnomeShell1">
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

class FrontWindowReporter {
    // `minimized`: the windows MinimizeWindows minimised, which RestoreWindows
    // may bring back; the extension keeps it across the switch-off at the lock
    // screen, so a block that ends after the unlock still finds them.
    constructor(minimized) {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._focusId = global.display.connect('notify::focus-window', () => this._emitFocus());
        this._minimized = minimized;
        this._emitFocus();
    }

    // The last word is "no window": while the shell keeps the extension
    // off (switched off, or the screen locked) nothing is in front for Kelvra.
    destroy() {
        global.display.disconnect(this._focusId);
        this._emit(describe(null));
        this._object.unexport();
        this._object = null;
    }

    _emitFocus() {
        this._emit(describe(global.display.focus_window));
    }

    _emit(description) {
        this._object.emit_signal('FocusChanged', new GLib.Variant('(ssssi)', description));
    }

    GetFocusedWindow() {
        return describe(global.display.focus_window);
    }

    MinimizeWindows(appId, pid) {
        const windows = windowsOf(appId, pid).filter(window => window.can_minimize());
        windows.filter(window => !window.minimized).forEach(window => {
            window.minimize();
            this._minimized.add(window);
        });
        return windows.length;
    }

    // Un-minimises the application's windows that MinimizeWindows minimised
    // and that are still minimised; never one the user minimised.
    RestoreWindows(appId, pid) {
        const current = windowsOf(appId, pid);
        const ours = current.filter(window => this._minimized.has(window));
        ours.forEach(window => this._minimized.delete(window));
        const all = global.get_window_actors().map(actor => actor.get_meta_window());
        [...this._minimized].filter(window => !all.includes(window)).forEach(window => this._minimized.delete(window));
        const restored = ours.filter(window => window.minimized);
        restored.forEach(window => window.unminimize());
        return restored.length;
    }

    CloseWindows(appId, pid) {
        const windows = windowsOf(appId, pid).filter(window => window.can_close());
        windows.forEach(window => window.delete(global.get_current_time()));
        return windows.length;
    }
}

export default class FrontWindowExtension extends Extension {
    enable() {
        if (!this._minimized) this._minimized = new Set();
        this._reporter = new FrontWindowReporter(this._minimized);
    }

    disable() {
        this._reporter.destroy();
        this._reporter = null;
    }
}
