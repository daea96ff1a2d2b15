#!/usr/bin/python3
"""A small tray host for tests, on the session bus.

  fake_tray_host.py watch
      Acts as the desktop's status-notifier watcher. Prints one JSON line per
      event: {"event": "ready"} once it holds the watcher name, then
      {"event": "registered", "service": ..., "sender": ...} for each icon
      and {"event": "gone", "service": ...} when an icon's program leaves the
      bus. Runs until it is terminated or its standard input closes.

  fake_tray_host.py <command> [argument] [--service NAME]
      Acts on the icon the watcher has (the last one registered, unless
      --service names it) and prints one JSON value:
        props                the item's properties
        menu                 the menu's items: [{id, label, type, enabled, visible}]
        click ITEM           a click on a menu item, named by its label, by its
                             position name (open, widget, quit) or by its number
        activate             a left click on the icon
        secondary-activate   a middle click on the icon
        context-menu         a right click on the icon
"""
import json
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"

WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""

# The menu's items by their place: open, widget, a separator, quit.
POSITIONS = {"open": 0, "widget": 1, "quit": 2}


def say(value):
    print(json.dumps(value, ensure_ascii=False), flush=True)


def watch():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items = []  # [(service, sender)]
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    loop = GLib.MainLoop()

    def on_call(conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            items[:] = [i for i in items if i[0] != service]
            items.append((service, sender))
            invocation.return_value(None)
            conn.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                             GLib.Variant("(s)", (service,)))
            say({"event": "registered", "service": service, "sender": sender})
        else:
            invocation.return_value(None)

    def on_get(conn, sender, path, iface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [i[0] for i in items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_owner_changed(conn, sender, path, iface, signal, params):
        name, old, new = params.unpack()
        if new:
            return
        for service, owner in list(items):
            if owner == old or service == name:
                items.remove((service, owner))
                say({"event": "gone", "service": service})

    bus.register_object(WATCHER_PATH, node.interfaces[0], on_call, on_get, None)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, on_owner_changed)

    def acquired(*_):
        say({"event": "ready"})

    def lost(*_):
        say({"event": "error", "message": "the watcher name is taken"})
        loop.quit()

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, acquired, lost)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.HUP | GLib.IOCondition.IN | GLib.IOCondition.ERR,
                      lambda *_: (loop.quit(), False)[1])
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, lambda: (loop.quit(), False)[1])
    loop.run()


def call(bus, dest, path, iface, method, args=None, signature=None):
    params = GLib.Variant(signature, args) if signature else None
    reply = bus.call_sync(dest, path, iface, method, params, None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack() if reply else None


def item_service(bus, given):
    if given:
        return given
    items = call(bus, WATCHER, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
                 (WATCHER, "RegisteredStatusNotifierItems"), "(ss)")[0]
    if not items:
        raise SystemExit("no tray icon is registered")
    return items[-1]


def menu_items(bus, service, menu_path):
    _, layout = call(bus, service, menu_path, MENU_IFACE, "GetLayout", (0, -1, []), "(iias)")
    out = []
    for child in layout[2]:
        item_id, props, _ = child
        out.append({
            "id": item_id,
            "label": props.get("label", ""),
            "type": props.get("type", "standard"),
            "enabled": props.get("enabled", True),
            "visible": props.get("visible", True),
        })
    return out


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    if argv[1] == "watch":
        return watch()
    args = argv[2:]
    service = None
    if "--service" in args:
        i = args.index("--service")
        service = args[i + 1]
        del args[i:i + 2]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    service = item_service(bus, service)
    path = "/StatusNotifierItem"
    if service.startswith("/"):
        raise SystemExit("icons registered by object path are not supported here")
    command = argv[1]
    if command == "props":
        props = call(bus, service, path, "org.freedesktop.DBus.Properties", "GetAll", (ITEM_IFACE,), "(s)")[0]
        tip = props.get("ToolTip", ("", [], "", ""))
        props["ToolTip"] = {"icon": tip[0], "title": tip[2], "description": tip[3]}
        for key in ("IconPixmap", "OverlayIconPixmap", "AttentionIconPixmap"):
            props[key] = [[w, h, len(data), list(data[:4])] for (w, h, data) in props.get(key, [])]
        props["service"] = service
        return say(props)
    menu_path = call(bus, service, path, "org.freedesktop.DBus.Properties", "Get", (ITEM_IFACE, "Menu"), "(ss)")[0]
    if command == "menu":
        return say(menu_items(bus, service, menu_path))
    if command == "click":
        which = args[0]
        items = menu_items(bus, service, menu_path)
        actions = [i for i in items if i["type"] != "separator"]
        if which in POSITIONS:
            target = actions[POSITIONS[which]]
        elif which.isdigit():
            target = next(i for i in items if i["id"] == int(which))
        else:
            target = next(i for i in items if i["label"] == which)
        call(bus, service, menu_path, MENU_IFACE, "Event", (target["id"], "clicked", GLib.Variant("i", 0), 0),
             "(isvu)")
        return say({"ok": True, "clicked": target})
    methods = {"activate": "Activate", "secondary-activate": "SecondaryActivate", "context-menu": "ContextMenu"}
    if command in methods:
        call(bus, service, path, ITEM_IFACE, methods[command], (10, 10), "(ii)")
        return say({"ok": True})
    raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
