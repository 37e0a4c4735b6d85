// Loaded into KWin by kelvra: reports every window activation to the kelvra
// process that loaded it. kelvra replaces the bus name below with its own
// unique name when it writes this file, and refuses calls from anyone but
// KWin.
var receiver = "@RECEIVER_BUS_NAME@";
var path = "/io/kelvra/FrontWindow/KWin";
var iface = "io.kelvra.FrontWindow.KWin1";

function text(value) {
    return value === undefined || value === null ? "" : String(value);
}

function report(window) {
    if (!window) {
        callDBus(receiver, path, iface, "WindowActivated", "", "", "", "", "");
        return;
    }
    callDBus(receiver, path, iface, "WindowActivated", text(window.resourceClass), text(window.resourceName),
             text(window.desktopFileName), text(window.caption), text(window.pid));
}

// KWin 6 names windows "windows"; KWin 5 names them "clients".
if (workspace.windowActivated !== undefined) {
    workspace.windowActivated.connect(report);
    report(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(report);
    report(workspace.activeClient);
}
