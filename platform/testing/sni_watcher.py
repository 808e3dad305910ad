#!/usr/bin/python3
# A StatusNotifierWatcher for tests, on the session bus the environment names: owns
# org.kde.StatusNotifierWatcher, takes registrations (a bus name, or an object path combined with
# the sender), drops items whose owner leaves, and writes one line per event to its standard
# output: "ready", "registered <service> <sender>", "unregistered <service>".
import sys

from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""

items = {}  # service -> name watch id


def say(line):
    print(line, flush=True)


def on_method(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        service = parameters.unpack()[0]
        if service.startswith("/"):
            service = sender + service
        bus_name = service.split("/", 1)[0]
        if service not in items:
            items[service] = Gio.bus_watch_name_on_connection(
                connection, bus_name, Gio.BusNameWatcherFlags.NONE, None,
                lambda c, n, s=service: vanished(c, s))
        connection.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                               "StatusNotifierItemRegistered", GLib.Variant("(s)", (service,)))
        say("registered %s %s" % (service, sender))
    invocation.return_value(None)


def vanished(connection, service):
    if service in items:
        Gio.bus_unwatch_name(items.pop(service))
        connection.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                               "StatusNotifierItemUnregistered", GLib.Variant("(s)", (service,)))
        say("unregistered %s" % service)


def on_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", list(items))
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_bus(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object("/StatusNotifierWatcher", info, on_method, on_property, None)


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                 on_bus, lambda c, n: say("ready"), lambda c, n: (say("lost"), loop.quit()))
loop.run()
sys.exit(0)
