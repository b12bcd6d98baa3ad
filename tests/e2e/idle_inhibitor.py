"""The session's idle inhibitor as the test's own desktop has it: a desktop portal with its
Inhibit interface, a screensaver service, or both, on the test's session bus. Every call is
written to the log, one line each, as it comes:
    portal Inhibit FLAGS HANDLE | portal Close HANDLE
    screensaver Inhibit APP COOKIE | screensaver UnInhibit COOKIE
Usage: idle_inhibitor.py LOG portal|refusing-portal|screensaver...
("refusing-portal" owns the portal's name but answers Inhibit with an error, as a portal
without an inhibit backend does.)"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

log_path, roles = sys.argv[1], sys.argv[2:]


def note(line):
    with open(log_path, "a") as log:
        log.write(line + "\n")


class Request(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.path = path

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        note("portal Close " + self.path)
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, refusing):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus, self.refusing, self.count = bus, refusing, 0

    @dbus.service.method("org.freedesktop.portal.Inhibit", in_signature="sua{sv}", out_signature="o")
    def Inhibit(self, window, flags, options):
        if self.refusing:
            note("portal refused")
            raise dbus.exceptions.DBusException("no inhibit backend", name="org.freedesktop.DBus.Error.NotSupported")
        self.count += 1
        path = "/org/freedesktop/portal/desktop/request/test/t%d" % self.count
        Request(self.bus, path)
        note("portal Inhibit %d %s" % (flags, path))
        return dbus.ObjectPath(path)


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.count = 0

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="ss", out_signature="u")
    def Inhibit(self, application, reason):
        self.count += 1
        note("screensaver Inhibit %s %d" % (application, self.count))
        return dbus.UInt32(self.count)

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="u")
    def UnInhibit(self, cookie):
        note("screensaver UnInhibit %d" % cookie)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
served = []
for role in roles:
    if role in ("portal", "refusing-portal"):
        served.append(Portal(bus, role == "refusing-portal"))
        served.append(dbus.service.BusName("org.freedesktop.portal.Desktop", bus))
    elif role == "screensaver":
        served.append(ScreenSaver(bus))
        served.append(dbus.service.BusName("org.freedesktop.ScreenSaver", bus))
note("ready")
GLib.MainLoop().run()
