/*
 * Shows a tray icon by serving a StatusNotifierItem object on the session bus, with its menu
 * served beside it through dbusmenu. Tray::create exports both, then claims a bus name and watches
 * for the tray's watcher. Once the name and the watcher are both there, in either order,
 * try_register asks for the icon to be shown, and on_registered takes the answer. set_registered
 * is the one place where the shown state changes and is reported. The callbacks share one Impl,
 * and menu clicks and registration replies hold it weakly because they can arrive after the Tray
 * is gone.
 */
#include "lib/tray.hpp"

#include <unistd.h>

#include <cstdio>

#include <gio/gio.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>

namespace trelvik {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// A watcher that does not answer in this time counts as an error in on_registered.
constexpr int kWatcherTimeoutMs = 3000;

// GDBus checks incoming calls against this description, and property() must return exactly the
// type declared here for each name.
constexpr const char* kItemXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

// Builds the array of width, height and bytes that the pixmap properties use. The bytes are copied
// into the variant, so the images need not outlive it; the @ in the format puts the finished byte
// array in as it is.
GVariant* pixmaps(const std::vector<TrayIconImage>& icons) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
  for (const TrayIconImage& i : icons) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, i.argb.data(), i.argb.size(), 1);
    g_variant_builder_add(&b, "(ii@ay)", i.width, i.height, bytes);
  }
  return g_variant_builder_end(&b);
}

// An empty array has no element to take a type from, so the type is given.
GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

// Doubles each underscore, since a menu label reads a single one as the mark of an access key:
// "a_b" becomes "a__b" and is shown as "a_b".
std::string menu_label(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

// Held by shared_ptr so that late callbacks can take weak references to it through weak_from_this.
struct Tray::Impl : std::enable_shared_from_this<Tray::Impl> {
  TrayOptions options;
  GDBusConnection* bus = nullptr;
  GDBusNodeInfo* node = nullptr;
  // Zero means not held, which lets the destructor also clean up a tray that was only partly set
  // up.
  guint object_id = 0, own_id = 0, watch_id = 0;
  std::string bus_name;
  // registered turns true only when a watcher has accepted the item; told_no_host keeps the notice
  // about a missing host to one per tray.
  bool name_acquired = false, watcher_present = false, registered = false, told_no_host = false;
  DbusmenuServer* menu = nullptr;

  // The watch, the name and the object carry a plain pointer to this Impl, so they are ended
  // first. The connection goes last because unregistering the object still needs it.
  ~Impl() {
    if (watch_id) g_bus_unwatch_name(watch_id);
    if (own_id) g_bus_unown_name(own_id);
    if (object_id) g_dbus_connection_unregister_object(bus, object_id);
    if (menu) g_object_unref(menu);
    if (node) g_dbus_node_info_unref(node);
    if (bus) g_object_unref(bus);
  }

  void build_menu();
  void try_register();
  void set_registered(bool now);
  void emit(const char* signal);
  GVariant* property(const char* name);
};

namespace {

// The reference is weak because Impl owns the menu, and the menu owns its items: a shared one
// would close a circle and nothing would be freed.
struct MenuItemRef {
  std::weak_ptr<Tray::Impl> tray;
  std::string id;
};

// GLib calls this when the item's handler goes away; the temporary unique_ptr deletes the
// reference.
void free_item_ref(gpointer data, GClosure*) { std::unique_ptr<MenuItemRef>(static_cast<MenuItemRef*>(data)); }

void on_item_activated(DbusmenuMenuitem*, guint, gpointer data) {
  // This one belongs to the item's handler and the copy below to the idle, so a menu rebuilt in
  // between frees only the first.
  auto* ref = static_cast<MenuItemRef*>(data);
  // Acting from an idle lets the menu's D-Bus reply go out first; quitting
  // or rebuilding the menu inside its own handler would pull it away.
  auto later = std::make_unique<MenuItemRef>(*ref);
  g_idle_add(
      [](gpointer p) -> gboolean {
        std::unique_ptr<MenuItemRef> r(static_cast<MenuItemRef*>(p));
        // The lock fails when the tray is gone, and otherwise keeps Impl alive through the
        // callback, even if that callback destroys the Tray.
        if (auto t = r->tray.lock(); t && t->options.on_menu_item) t->options.on_menu_item(r->id);
        return G_SOURCE_REMOVE;
      },
      later.release());
}

void on_item_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                  GDBusMethodInvocation* invocation, gpointer data) {
  auto* impl = static_cast<Tray::Impl*>(data);
  // Every declared method returns nothing, so one empty reply fits all, and the caller does not
  // wait for the action below.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Only the left click acts; the host shows the menu itself on a right
  // click (ContextMenu), and middle clicks and scrolling mean nothing here.
  if (g_strcmp0(method, "Activate") == 0 && impl->options.on_activate) impl->options.on_activate();
}

GVariant* on_item_property(GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                           gpointer data) {
  return static_cast<Tray::Impl*>(data)->property(name);
}

void on_name_acquired(GDBusConnection*, const char*, gpointer data) {
  auto* impl = static_cast<Tray::Impl*>(data);
  impl->name_acquired = true;
  impl->try_register();
}

// GDBus calls this both when the name could not be had and when it is lost later.
void on_name_lost(GDBusConnection*, const char* name, gpointer data) {
  auto* impl = static_cast<Tray::Impl*>(data);
  impl->name_acquired = false;
  impl->set_registered(false);
  std::fprintf(stderr, "tray: the bus name %s is not ours; the tray icon is not shown\n", name);
}

void on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer data) {
  auto* impl = static_cast<Tray::Impl*>(data);
  impl->watcher_present = true;
  // A watcher that has just started knows no items, so the icon is registered again each time one
  // appears.
  impl->try_register();
}

// Also called at the start when no watcher is running, not only when one leaves.
void on_watcher_vanished(GDBusConnection*, const char*, gpointer data) {
  auto* impl = static_cast<Tray::Impl*>(data);
  impl->watcher_present = false;
  impl->set_registered(false);
  if (!impl->told_no_host) {
    impl->told_no_host = true;
    g_debug("tray: no tray host on the session bus; the icon appears when one starts");
  }
}

void on_registered(GObject* source, GAsyncResult* res, gpointer data) {
  // Takes the heap-held weak pointer back, so it is freed on each path, whether or not the tray
  // still exists.
  std::unique_ptr<std::weak_ptr<Tray::Impl>> weak(static_cast<std::weak_ptr<Tray::Impl>*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
  auto impl = weak->lock();
  if (reply) {
    g_variant_unref(reply);
    // A watcher that left after answering shows nothing.
    if (impl && impl->watcher_present) impl->set_registered(true);
  } else {
    // Drops the D-Bus error name that GLib puts before the text, leaving the message itself for
    // the log.
    if (g_dbus_error_is_remote_error(error)) g_dbus_error_strip_remote_error(error);
    std::fprintf(stderr, "tray: the tray host refused the icon: %s\n", error->message);
    g_error_free(error);
  }
}

// There is no setter because every property is declared read-only.
const GDBusInterfaceVTable kItemVTable = {on_item_call, on_item_property, nullptr, {}};

}  // namespace

// Builds the whole menu anew from the current labels, so set_labels uses it as well. Each unref
// gives up only the local reference, as the parent or the server has taken its own.
void Tray::Impl::build_menu() {
  DbusmenuMenuitem* root = dbusmenu_menuitem_new();
  auto add = [&](const char* id, const std::string& label) {
    DbusmenuMenuitem* item = dbusmenu_menuitem_new();
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, menu_label(label).c_str());
    // The handler's closure takes this reference over and frees it through free_item_ref.
    auto ref = std::make_unique<MenuItemRef>(MenuItemRef{weak_from_this(), id});
    g_signal_connect_data(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated), ref.release(),
                          free_item_ref, GConnectFlags(0));
    dbusmenu_menuitem_child_append(root, item);
    g_object_unref(item);
  };
  add("open", options.labels.open);
  add("widget", options.labels.widget);
  DbusmenuMenuitem* separator = dbusmenu_menuitem_new();
  dbusmenu_menuitem_property_set(separator, DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
  dbusmenu_menuitem_child_append(root, separator);
  g_object_unref(separator);
  add("quit", options.labels.quit);
  dbusmenu_server_set_root(menu, root);  // the server holds the new root and lets the old one go
  g_object_unref(root);
}

void Tray::Impl::try_register() {
  // Both callbacks come here, and whichever is second gets past this line: with the name first,
  // the request waits until the watcher appears.
  if (!name_acquired || !watcher_present) return;
  // The reply may come after the Tray is destroyed, so the call carries a weak pointer on the heap
  // instead of `this`.
  auto weak = std::make_unique<std::weak_ptr<Impl>>(weak_from_this());
  g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kWatcherTimeoutMs,
                         nullptr, on_registered, weak.release());
}

void Tray::Impl::set_registered(bool now) {
  // on_shown hears changes only. As the state starts as false, a missing watcher at startup is not
  // reported to it.
  if (registered == now) return;
  // Stored before the callback, so code that asks registered() from on_shown sees the new state.
  registered = now;
  // Said on every change, as whether a close hides the window depends on it.
  g_debug(now ? "tray: the tray host shows the icon" : "tray: the icon is not shown by any tray host");
  if (options.on_shown) options.on_shown(now);
}

void Tray::Impl::emit(const char* signal) {
  // Without a destination the signal goes to every listener; without parameters it suits those
  // signals declared with no arguments.
  g_dbus_connection_emit_signal(bus, nullptr, kItemPath, kItemInterface, signal, nullptr, nullptr);
}

// Reads the options afresh on each request, so a changed text needs only a signal to make hosts
// ask again.
GVariant* Tray::Impl::property(const char* name) {
  std::string_view n(name);
  if (n == "Category") return g_variant_new_string("ApplicationStatus");
  if (n == "Id") return g_variant_new_string(options.id.c_str());
  if (n == "Title") return g_variant_new_string(options.title.c_str());
  if (n == "Status") return g_variant_new_string("Active");
  if (n == "WindowId") return g_variant_new_int32(0);
  if (n == "IconPixmap") return pixmaps(options.icons);
  if (n == "OverlayIconPixmap" || n == "AttentionIconPixmap") return no_pixmaps();
  // The whole text goes in the tooltip's title: hosts read the description
  // as markup, and an event title must not be taken for markup.
  if (n == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), options.tooltip.c_str(), "");
  if (n == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (n == "Menu") return g_variant_new_object_path(kMenuPath);
  // The names left over are all declared as strings in kItemXml, so this fits their type.
  return g_variant_new_string("");  // the icon, overlay and attention names: pixmaps only
}

// Without a session bus this still succeeds and returns a tray that stays unregistered, so the
// application runs on without an icon. An object path that cannot be registered is an error.
shell::Result<std::unique_ptr<Tray>> Tray::create(TrayOptions options) {
  // Must be a shared_ptr before build_menu runs, or weak_from_this would give empty references.
  auto impl = std::make_shared<Impl>();
  impl->options = std::move(options);
  // A caller that gives no icons gets the drawn ones.
  if (impl->options.icons.empty()) impl->options.icons = drawn_app_icons();
  auto tray = std::make_unique<Tray>(impl);

  GError* error = nullptr;
  impl->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!impl->bus) {
    std::fprintf(stderr, "tray: no session bus (%s); the tray icon is not shown\n", error->message);
    g_error_free(error);
    return tray;
  }
  impl->node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  impl->object_id = g_dbus_connection_register_object(impl->bus, kItemPath, impl->node->interfaces[0], &kItemVTable,
                                                      impl.get(), nullptr, &error);
  if (!impl->object_id) {
    std::string text = error->message;
    g_error_free(error);
    return shell::err(text);
  }
  // The object and the menu are in place before the name is claimed, so a host that reads them
  // after registration finds both.
  impl->menu = dbusmenu_server_new(kMenuPath);
  impl->build_menu();

  static int counter = 0;
  // The counter keeps two trays of one process apart: process 4242 would use names ending in
  // -4242-1 and -4242-2.
  impl->bus_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  impl->own_id = g_bus_own_name_on_connection(impl->bus, impl->bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                              on_name_acquired, on_name_lost, impl.get(), nullptr);
  impl->watch_id = g_bus_watch_name_on_connection(impl->bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                  on_watcher_appeared, on_watcher_vanished, impl.get(), nullptr);
  return tray;
}

Tray::~Tray() = default;

void Tray::set_labels(const TrayLabels& labels) {
  impl_->options.labels = labels;
  // There is no menu when the session bus was missing; the labels are then only stored.
  if (impl_->menu) impl_->build_menu();
}

void Tray::set_tooltip(const std::string& text) {
  impl_->options.tooltip = text;
  // The signal carries no text; it tells hosts to read the ToolTip property again.
  if (impl_->bus) impl_->emit("NewToolTip");
}

// Empty when create found no session bus.
const std::string& Tray::bus_name() const { return impl_->bus_name; }
bool Tray::registered() const { return impl_->registered; }

}  // namespace trelvik
