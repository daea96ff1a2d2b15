// The tray icon as a tray host sees it on the bus: its properties, its menu,
// the clicks it answers, and its registration with a status-notifier watcher.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dbus_test_bus.hpp"
#include "fake_host.hpp"
#include "lib/app_icon.hpp"
#include "lib/commands.hpp"
#include "lib/tray.hpp"

using trelvik::Tray;
using trelvik::TrayLabels;
using trelvik::TrayOptions;

namespace {

// An asynchronous call from the peer side, waited for on the main context
// (the tray answers on that same context, so a blocking call would hang).
GVariant* call(GDBusConnection* c, const std::string& dest, const char* path, const char* iface, const char* method,
               GVariant* params, std::string* error = nullptr) {
  // Stays on this stack frame while the callback holds a raw pointer to it, so the frame must
  // outlast the call. The 3000 ms limit makes the call finish with an error when nobody answers.
  struct Out {
    bool done = false;
    GVariant* reply = nullptr;
    std::string error;
  } out;
  // A floating `params` is consumed by this call, so callers pass g_variant_new results straight
  // in and do not unref them. No reply type is given, so a reply of any shape comes through and
  // each caller unpacks it itself.
  g_dbus_connection_call(
      c, dest.c_str(), path, iface, method, params, nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer p) {
        auto* o = static_cast<Out*>(p);
        GError* e = nullptr;
        // On failure finish returns null and fills `e`, so a null reply is how callers of this
        // helper see an error. A reply that is not null belongs to the caller, who must unref it.
        o->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, &e);
        if (e) o->error = e->message, g_error_free(e);
        o->done = true;
      },
      &out);
  spin_until([&] { return out.done; });
  // Written on success too, when it becomes empty, so a string used for several calls never keeps
  // an old message.
  if (error) *error = out.error;
  return out.reply;
}

// One top-level menu entry as read off the bus. A property that the layout leaves out stays an
// empty string here.
struct Labelled {
  int id;
  std::string type, label;
};

// Fixture that plays the tray host: `peer` sends the calls, while the tray's callbacks record into
// `activations` and `items`. The tray starts out null, so each test calls make() before any helper
// that reads tray->bus_name().
class TrayBus : public ::testing::Test {
 protected:
  void SetUp() override { test_bus_address(); }  // the session bus of the tray is the test bus
  // The tray's callbacks write into this fixture. Members are destroyed in reverse order, so
  // without the explicit reset `items` and `activations` would be gone before the tray is.
  void TearDown() override {
    tray.reset();
    g_object_unref(peer);
  }

  // Title and the two recording callbacks are set whatever the test passed; tooltip and labels are
  // filled in only when empty. Other options, such as on_shown, go through as given.
  Tray& make(TrayOptions o = {}) {
    o.title = "Trelvik";
    if (o.tooltip.empty()) o.tooltip = "Trelvik";
    if (o.labels.open.empty()) o.labels = TrayLabels{"Открыть", "Мини-виджет", "Выход"};
    o.on_activate = [this] { ++activations; };
    o.on_menu_item = [this](const std::string& id) { items.push_back(id); };
    auto t = Tray::create(std::move(o));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // be used in a function that returns a reference.
    EXPECT_TRUE(t.ok()) << t.error();
    tray = std::move(t.value());
    // Wait until a host could reach both the item and its menu.
    EXPECT_TRUE(spin_until([&] { return menu_reachable(); }));
    return *tray;
  }

  // Get answers with a tuple around a variant. The "(v)" format unwraps both and hands over a new
  // reference, so the reply can be dropped here while the caller unrefs the value. Null means that
  // the call failed.
  GVariant* property(const char* name) {
    GVariant* r = call(peer, tray->bus_name(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (!r) return nullptr;
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    g_variant_unref(r);
    return v;
  }

  // Polled by make(), so a failed call simply counts as "not yet". An empty bus name ends the
  // attempt before a call is sent to no destination.
  bool menu_reachable() {
    if (tray->bus_name().empty()) return false;
    // Parent 0 is the root of the menu, depth -1 asks for the whole tree, and the empty name list
    // asks for all properties.
    GVariant* r = call(peer, tray->bus_name(), "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    if (r) g_variant_unref(r);
    return r != nullptr;
  }

  // Reads the menu afresh on each call, so a test can poll it until a relabel shows. A failed call
  // gives an empty list.
  std::vector<Labelled> menu() {
    std::vector<Labelled> out;
    GVariant* r = call(peer, tray->bus_name(), "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    if (!r) return out;
    // The reply is (revision, layout), and a layout node is (id, properties, children); hence
    // index 1 here and index 2 below.
    GVariant* layout = g_variant_get_child_value(r, 1);
    GVariant* children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      // Children travel as an array of variants, so each one has to be unboxed before its id and
      // properties can be read.
      GVariant* boxed = g_variant_get_child_value(children, i);
      GVariant* child = g_variant_get_variant(boxed);
      Labelled l;
      GVariant* props = g_variant_get_child_value(child, 1);
      g_variant_get_child(child, 0, "i", &l.id);
      const char* s = nullptr;
      // "&s" lends a pointer into `props`. The assignment copies the text, which must happen
      // before `props` is released below.
      if (g_variant_lookup(props, "label", "&s", &s)) l.label = s;
      if (g_variant_lookup(props, "type", "&s", &s)) l.type = s;
      out.push_back(l);
      g_variant_unref(props);
      g_variant_unref(child);
      g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(layout);
    g_variant_unref(r);
    return out;
  }

  // The arguments are the entry's id, the event type, an unused data value and a timestamp of 0.
  // The reply is dropped, even a missing one; tests judge a click by what arrives in `items`.
  void click(int id) {
    GVariant* r = call(peer, tray->bus_name(), "/MenuBar", "com.canonical.dbusmenu", "Event",
                       g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    if (r) g_variant_unref(r);
  }

  void item_call(const char* method, GVariant* params) {
    GVariant* r = call(peer, tray->bus_name(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method, params);
    // A fatal failure returns from this helper only, and the calling test goes on with its next
    // line.
    ASSERT_NE(r, nullptr) << method;
    g_variant_unref(r);
  }

  GDBusConnection* peer = new_test_connection();
  std::unique_ptr<Tray> tray;
  int activations = 0;
  std::vector<std::string> items;
};

// Each value is fetched with a separate Get over the bus, so this checks what a host receives and
// not what the Tray object holds.
TEST_F(TrayBus, TheItemOffersItsIdTitleTooltipIconAndMenu) {
  make();
  // The "<missing>" text turns a failed read into a readable mismatch, where building a string
  // from null would crash.
  auto text = [&](const char* name) {
    GVariant* v = property(name);
    std::string s = v ? g_variant_get_string(v, nullptr) : "<missing>";
    if (v) g_variant_unref(v);
    return s;
  };
  EXPECT_EQ(text("Id"), "tray");
  EXPECT_EQ(text("Title"), "Trelvik");
  EXPECT_EQ(text("Status"), "Active");
  EXPECT_EQ(text("Category"), "ApplicationStatus");
  EXPECT_EQ(text("Menu"), "/MenuBar");
  GVariant* is_menu = property("ItemIsMenu");
  ASSERT_NE(is_menu, nullptr);
  EXPECT_FALSE(g_variant_get_boolean(is_menu)) << "a left click must activate, not open the menu";
  g_variant_unref(is_menu);

  GVariant* tip = property("ToolTip");
  ASSERT_NE(tip, nullptr);
  const char *icon, *title, *description;
  GVariantIter* pix;
  // The "&s" strings are borrowed from `tip` and hold only until it is released, so they are
  // compared first. The iterator for the pixmap array is newly allocated and needs its own free.
  g_variant_get(tip, "(&sa(iiay)&s&s)", &icon, &pix, &title, &description);
  EXPECT_STREQ(title, "Trelvik");
  EXPECT_STREQ(description, "");
  g_variant_iter_free(pix);
  g_variant_unref(tip);

  GVariant* pixmaps = property("IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  std::map<int, gsize> sizes;
  bool centre_opaque = false;
  for (gsize i = 0; i < g_variant_n_children(pixmaps); ++i) {
    gint32 w, h;
    GVariant* bytes;
    // "@ay" yields a new reference to the byte array, released at the end of each pass; `data`
    // points into it and must not be used after that.
    g_variant_get_child(pixmaps, i, "(ii@ay)", &w, &h, &bytes);
    gsize n = 0;
    auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &n, 1));
    EXPECT_EQ(w, h);
    sizes[w] = n;
    // Pixel (16, 16) of the 32-pixel icon is number 16 * 32 + 16 = 528, and at four bytes a pixel
    // its alpha is byte 2112.
    if (w == 32) centre_opaque = data[(16 * 32 + 16) * 4] == 255;  // alpha comes first
    g_variant_unref(bytes);
  }
  g_variant_unref(pixmaps);
  // Looking up a size that was not offered inserts 0, so a missing pixmap fails the comparison:
  // 4096 bytes are expected for 32 pixels and 1024 for 16.
  EXPECT_EQ(sizes[32], 32u * 32u * 4u);
  EXPECT_EQ(sizes[16], 16u * 16u * 4u);
  EXPECT_TRUE(centre_opaque);
}

TEST_F(TrayBus, TheMenuHasOpenWidgetSeparatorQuitAndIsRebuiltWithNewLabels) {
  make();
  // Separators are told by their type and shown as "---", so one list comparison covers both the
  // order and the kind of the entries.
  auto labels = [&] {
    std::vector<std::string> out;
    for (const Labelled& l : menu()) out.push_back(l.type == "separator" ? "---" : l.label);
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"Открыть", "Мини-виджет", "---", "Выход"}));
  tray->set_labels(TrayLabels{"Open", "Mini_widget", "Quit"});
  // New labels may reach the bus a little after set_labels returns, so the menu is read again
  // until the first one shows.
  ASSERT_TRUE(spin_until([&] { return labels().front() == "Open"; }));
  // A single underscore in a dbusmenu label marks the access key, so a literal one has to be
  // doubled: "Mini_widget" is sent as "Mini__widget".
  EXPECT_EQ(labels(), (std::vector<std::string>{"Open", "Mini__widget", "---", "Quit"}));
}

// The page's tray commands act on the tray their context carries, and answer
// null while there is none yet.
TEST_F(TrayBus, TheTrayCommandsReachTheTrayOfTheirContext) {
  make();
  FakeHost host;
  trelvik::AppState state;
  // Sends one command through dispatch_command as the main window would, with the given tray in
  // its context. The answer is compared right after the dispatch, so these commands must respond
  // before it returns.
  auto run = [&](std::string name, nlohmann::json args, Tray* in_context) {
    shell::Invocation inv;
    inv.command = std::move(name);
    inv.payload = shell::Payload::of(std::move(args));
    inv.window_label = "main";
    // Stays unset until the responder runs, which keeps "never answered" apart from "answered
    // null".
    std::optional<std::pair<bool, nlohmann::json>> answer;
    inv.responder = std::make_shared<shell::Responder>([&](bool ok, nlohmann::json v) { answer.emplace(ok, v); });
    EXPECT_TRUE(trelvik::dispatch_command(trelvik::CommandContext{host, state, nullptr, in_context}, inv));
    EXPECT_EQ(answer, std::make_optional(std::pair{true, nlohmann::json(nullptr)})) << inv.command;
  };
  auto tooltip = [&] {
    GVariant* tip = property("ToolTip");
    if (!tip) return std::string("<none>");
    const char* title = nullptr;
    // A ToolTip value is (icon name, pixmaps, title, description), so index 2 is the title, where
    // the tray puts its tooltip text.
    g_variant_get_child(tip, 2, "&s", &title);
    std::string out = title;
    g_variant_unref(tip);
    return out;
  };
  auto first_label = [&] {
    auto items = menu();
    return items.empty() ? std::string("<none>") : items.front().label;
  };

  // With a null tray in the context both commands must still succeed, and the fixture's tray must
  // keep its first tooltip and labels.
  run("set_tray_tooltip", {{"text", "Сейчас: Лекция"}}, nullptr);
  run("set_tray_labels", {{"open", "Open"}, {"widget", "Widget"}, {"quit", "Quit"}}, nullptr);
  EXPECT_EQ(tooltip(), "Trelvik");
  EXPECT_EQ(first_label(), "Открыть");

  run("set_tray_tooltip", {{"text", "Сейчас: Лекция"}}, tray.get());
  run("set_tray_labels", {{"open", "Open"}, {"widget", "Widget"}, {"quit", "Quit"}}, tray.get());
  EXPECT_EQ(tooltip(), "Сейчас: Лекция");
  ASSERT_TRUE(spin_until([&] { return first_label() == "Open"; }));
}

TEST_F(TrayBus, MenuClicksReachTheCallbackWithTheItemIdAfterEveryRelabel) {
  make();
  // The first round clicks the original menu and the second the one built by set_labels. Ids are
  // read anew each round, so nothing here depends on the numbers staying the same.
  for (int round = 0; round < 2; ++round) {
    items.clear();
    auto m = menu();
    ASSERT_EQ(m.size(), 4u);
    // All four entries are clicked, the separator too, yet only three ids are expected: a click on
    // the separator must not reach the callback.
    for (const Labelled& l : m) click(l.id);
    ASSERT_TRUE(spin_until([&] { return items.size() >= 3; }));
    // The wait above ends at the third id; this extra time lets a surplus callback arrive and
    // spoil the comparison.
    spin_for(50);
    EXPECT_EQ(items, (std::vector<std::string>{"open", "widget", "quit"}));
    tray->set_labels(TrayLabels{"Open", "Mini widget", "Quit"});
    spin_until([&] { return menu().front().label == "Open"; });
  }
  EXPECT_EQ(activations, 0);
}

TEST_F(TrayBus, OnlyALeftClickActivates) {
  make();
  item_call("ContextMenu", g_variant_new("(ii)", 10, 10));
  item_call("SecondaryActivate", g_variant_new("(ii)", 10, 10));
  item_call("Scroll", g_variant_new("(is)", 120, "vertical"));
  // That nothing happens cannot be waited for as a condition, so the loop runs for 50 ms to give a
  // wrong activation time to show.
  spin_for(50);
  EXPECT_EQ(activations, 0);
  item_call("Activate", g_variant_new("(ii)", 10, 10));
  // The count must be exactly 1, which also shows that the three earlier calls left nothing
  // behind.
  ASSERT_TRUE(spin_until([&] { return activations == 1; }));
  EXPECT_TRUE(items.empty()) << "no menu action comes from clicks on the icon";
}

TEST_F(TrayBus, ATooltipChangeIsAnnouncedAndKeptAsGiven) {
  make();
  int announced = 0;
  // The callback gets a raw pointer to the local `announced`, so the subscription is removed
  // before the test returns. Naming the tray's bus name as sender leaves out signals from other
  // connections.
  guint sub = g_dbus_connection_signal_subscribe(
      peer, tray->bus_name().c_str(), "org.kde.StatusNotifierItem", "NewToolTip", "/StatusNotifierItem", nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*, gpointer p) {
        ++*static_cast<int*>(p);
      },
      &announced, nullptr);
  // The match rule travels to the bus on its own; a call behind it makes
  // sure the bus has it before the first change is sent.
  GVariant* id = call(peer, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr);
  ASSERT_NE(id, nullptr);
  g_variant_unref(id);
  // The first text has a line break and markup characters, which must come back neither escaped
  // nor stripped. The second is empty and must be announced and stored like any other.
  for (const std::string& text : {std::string("Trelvik\nСейчас: <b>Лекция</b> до 11:30"), std::string()}) {
    int before = announced;
    tray->set_tooltip(text);
    // Waiting for the signal before reading the property follows a host's order: it is told of a
    // change and then fetches the new value.
    ASSERT_TRUE(spin_until([&] { return announced == before + 1; }));
    GVariant* tip = property("ToolTip");
    ASSERT_NE(tip, nullptr);
    const char* title = nullptr;
    g_variant_get_child(tip, 2, "&s", &title);
    EXPECT_EQ(std::string(title), text);
    g_variant_unref(tip);
  }
  g_dbus_connection_signal_unsubscribe(peer, sub);
}

// A status-notifier watcher that records who registered.
struct FakeWatcher {
  // Only the registration method is described, so this watcher offers no properties or signals.
  static constexpr const char* kXml = R"XML(<node><interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  </interface></node>)XML";
  GDBusConnection* conn = new_test_connection();
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
  guint object = 0;
  std::vector<std::string> registered;

  FakeWatcher() {
    // The handler captures nothing, since it has to convert to a plain C function pointer; the
    // watcher itself comes in as the user data given at registration.
    static const GDBusInterfaceVTable vtable = {[](GDBusConnection*, const char*, const char*, const char*, const char*,
                                                   GVariant* params, GDBusMethodInvocation* inv, gpointer p) {
                                                  const char* service = nullptr;
                                                  g_variant_get(params, "(&s)", &service);
                                                  static_cast<FakeWatcher*>(p)->registered.emplace_back(service);
                                                  // Completes the call with an empty reply; without it
                                                  // the caller would wait until its own timeout.
                                                  g_dbus_method_invocation_return_value(inv, nullptr);
                                                },
                                                nullptr,
                                                nullptr,
                                                {}};
    // The object is put in place before the name is taken, so whoever sees the name appear can
    // call the method at once.
    object = g_dbus_connection_register_object(conn, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this,
                                               nullptr, nullptr);
    own_test_name(conn, "org.kde.StatusNotifierWatcher");
  }
  ~FakeWatcher() {
    // The name goes first, so the watcher is gone from the bus before the object behind it is
    // taken down.
    release_test_name(conn, "org.kde.StatusNotifierWatcher");
    g_dbus_connection_unregister_object(conn, object);
    g_dbus_node_info_unref(node);
    g_object_unref(conn);
  }
};

TEST_F(TrayBus, TheIconRegistersWithAWatcherThatIsThereOrComesLater) {
  // Each change of whether a tray host shows the icon, as the close of the
  // main window reads it.
  std::vector<bool> shown;
  TrayOptions o;
  o.on_shown = [&](bool now) { shown.push_back(now); };
  {
    // Held by pointer inside this block so that leaving the block destroys the watcher and gives
    // up its name, while the tray lives on.
    auto early = std::make_unique<FakeWatcher>();
    make(std::move(o));
    ASSERT_TRUE(spin_until([&] { return !early->registered.empty(); }));
    EXPECT_EQ(early->registered, (std::vector<std::string>{tray->bus_name()}));
    // The watcher records the call before the tray has received the reply, so the tray's own state
    // needs a second wait.
    EXPECT_TRUE(spin_until([&] { return tray->registered(); }));
    EXPECT_EQ(shown, std::vector<bool>{true});
  }
  // The watcher went away (a panel restart); the icon waits and offers
  // itself again to the next one.
  ASSERT_TRUE(spin_until([&] { return !tray->registered(); }));
  // Exactly one entry per change: neither the wait for registration nor the loss of the watcher
  // may report the same state twice.
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  FakeWatcher late;
  ASSERT_TRUE(spin_until([&] { return !late.registered.empty(); }));
  EXPECT_EQ(late.registered, (std::vector<std::string>{tray->bus_name()}));
  EXPECT_TRUE(spin_until([&] { return tray->registered(); }));
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
}

// Straight colour is the premultiplied channel * 255 / alpha, rounded. For 0x80400000 that is 64 *
// 255 / 128 = 127.5, giving 0x80; for 0x40202020 it is 32 * 255 / 64 = 127.5, again 0x80. A pixel
// with alpha 0 has nothing to divide by and must come out as zeros.
TEST(TrayIcon, PremultipliedPixelsBecomeStraightAlphaInNetworkOrder) {
  const std::uint32_t pixels[] = {0xff102030u, 0x00000000u, 0x80400000u, 0x40202020u};
  auto out = trelvik::network_argb_from_premultiplied(pixels, 4);
  const std::vector<std::uint8_t> expected{0xff, 0x10, 0x20, 0x30,  // opaque: unchanged
                                           0x00, 0x00, 0x00, 0x00,  // clear
                                           0x80, 0x80, 0x00, 0x00,  // half red
                                           0x40, 0x80, 0x80, 0x80};
  EXPECT_EQ(out, expected);
}

// The windows' and the icon theme's sizes: a violet tile with clear corners,
// channels in R, G, B, A order once converted.
TEST(TrayIcon, TheDrawingGivesAVioletTileWithClearCornersInRgbaOrder) {
  for (int size : trelvik::kAppIconSizes) {
    trelvik::TrayIconImage image = trelvik::draw_app_icon(size);
    ASSERT_EQ(image.width, size);
    ASSERT_EQ(image.height, size);
    std::vector<std::uint8_t> rgba = trelvik::rgba_from_network_argb(image.argb);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(size) * size * 4);
    // Points at the four bytes of pixel (x, y); index 3 is alpha after the conversion.
    auto at = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * size + x) * 4]; };
    EXPECT_EQ(at(0, 0)[3], 0) << size;
    EXPECT_EQ(at(size - 1, size - 1)[3], 0) << size;
    // Inside the tile, above the page: opaque, blue above red above green.
    const std::uint8_t* tile = at(size / 2, size * 3 / 32);
    EXPECT_EQ(tile[3], 255) << size;
    EXPECT_GT(tile[2], tile[0]) << size;
    EXPECT_GT(tile[0], tile[1]) << size;
  }
}

}  // namespace
