#!/usr/bin/python3
"""A GTK 3 window for the secure-input checks: a login form (name, password, a button) or a text editor.

Usage: gtk_login_form.py [--editor] [--slow-focus-out SECONDS]

--slow-focus-out keeps the form busy that long in the name field's focus-out handler, as a form does
that checks the name as it is left. Runs with the system's Python, which has the GObject bindings.
"""
import argparse
import time

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--editor", action="store_true")
    parser.add_argument("--slow-focus-out", type=float, default=0)
    args = parser.parse_args()

    window = Gtk.Window(title="Editor" if args.editor else "Login")
    window.set_default_size(480, 320)
    window.connect("destroy", Gtk.main_quit)
    if args.editor:
        scrolled = Gtk.ScrolledWindow()
        scrolled.add(Gtk.TextView())
        window.add(scrolled)
    else:
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
        name = Gtk.Entry()
        password = Gtk.Entry()
        password.set_visibility(False)
        box.pack_start(name, False, False, 0)
        box.pack_start(password, False, False, 0)
        box.pack_start(Gtk.Button(label="Sign in"), False, False, 0)
        window.add(box)

        def check_name(*_):
            time.sleep(args.slow_focus_out)
            return False

        if args.slow_focus_out > 0:
            name.connect("focus-out-event", check_name)
        name.grab_focus()
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
