// Desktop notifications against a fake notification server on a private bus.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "components/notification/notification_client.hpp"
#include "components/notification/notification_component.hpp"
#include "dbus_test_bus.hpp"
#include "sql_test_support.hpp"

using notification::Action;
using notification::Message;
using notification::NotificationClient;

namespace {

// Checks the text and icon rules by plain calls, then drives a NotificationClient on one bus
// connection while FakeServer answers on another. A bus test creates the server if it needs one,
// gets a client from make_client and sends a message. on_call stores what arrived in calls and
// answers with an id; the test looks at both after spin_until has seen the answer. Button presses
// and closings travel the other way, as signals sent with emit. The fixture holds only the
// client's side, so a server can come and go within one test.
constexpr const char* kServerXml = R"XML(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
  </interface>
</node>)XML";

// Owned copies of one call's arguments: on_call reads them as pointers into the message, which
// need not live until a test looks at them.
struct NotifyCall {
  std::string app_name, icon, title, body;
  std::vector<std::string> actions;
  // Taken from the "desktop-entry" hint; stays empty when the message has no such hint.
  std::string desktop_entry;
};

// Records every Notify; answers ids from `next_id` on, or holds the calls
// unanswered when `silent`.
struct FakeServer {
  GDBusConnection* conn = new_test_connection();
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kServerXml, nullptr);
  guint object = 0;
  // Read anew at each GetCapabilities call, so a test that wants another kind of server replaces
  // the list before the client asks.
  std::vector<std::string> capabilities{"body", "body-markup", "actions"};
  std::vector<NotifyCall> calls;
  // An invocation belongs to its handler until it is answered, so these stay valid until the
  // destructor answers them.
  std::vector<GDBusMethodInvocation*> held;
  guint32 next_id = 7;
  bool silent = false;

  FakeServer() {
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    // The object is registered before the name is claimed, so a caller that finds the name also
    // finds the object behind it. GLib gets the bare `this`, which is why the destructor has to
    // unregister.
    object = g_dbus_connection_register_object(conn, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                               this, nullptr, nullptr);
    own_test_name(conn, "org.freedesktop.Notifications");
  }
  // Undoes the constructor in reverse: the name goes before the object, and the connection last.
  // The held calls are answered first, because returning an error is also what gives up each
  // invocation's reference.
  ~FakeServer() {
    for (auto* inv : held) g_dbus_method_invocation_return_dbus_error(inv, "org.test.Gone", "gone");
    release_test_name(conn, "org.freedesktop.Notifications");
    g_dbus_connection_unregister_object(conn, object);
    g_dbus_node_info_unref(node);
    g_object_unref(conn);
  }

  // Broadcasts as the server would: no destination is given, and the sender is this connection. A
  // floating `params` is consumed. The flush pushes the signal out before returning, but the
  // client sees it only once the test waits for it.
  void emit(const char* member, GVariant* params) {
    g_dbus_connection_emit_signal(conn, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  member, params, nullptr);
    g_dbus_connection_flush_sync(conn, nullptr, nullptr);
  }

  // Whatever is not one of the two queries is taken as Notify. That holds because the interface
  // above declares just three methods, and GLib turns away undeclared methods and wrongly typed
  // arguments before it calls this handler.
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
                      GDBusMethodInvocation* inv, gpointer data) {
    auto* self = static_cast<FakeServer*>(data);
    std::string m(method);
    if (m == "GetCapabilities") {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
      for (const auto& c : self->capabilities) g_variant_builder_add(&b, "s", c.c_str());
      return g_dbus_method_invocation_return_value(inv, g_variant_new("(as)", &b));
    }
    if (m == "GetServerInformation")
      return g_dbus_method_invocation_return_value(inv, g_variant_new("(ssss)", "fake", "tests", "1", "1.2"));
    NotifyCall c;
    const char *app, *icon, *title, *body;
    guint32 replaces;
    GVariantIter *actions, *hints;
    gint32 timeout;
    // The "&s" strings point into `params` and are not freed, while the two containers come back
    // as new iterators that are freed below. The format has to match the argument types in
    // kServerXml.
    g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &title, &body, &actions, &hints, &timeout);
    c.app_name = app, c.icon = icon, c.title = title, c.body = body;
    const char* a;
    while (g_variant_iter_next(actions, "&s", &a)) c.actions.emplace_back(a);
    const char* key;
    GVariant* value;
    // The key is borrowed, but each value is a new reference, so it is released on every round,
    // used or not.
    while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
      if (std::string(key) == "desktop-entry") c.desktop_entry = g_variant_get_string(value, nullptr);
      g_variant_unref(value);
    }
    g_variant_iter_free(actions);
    g_variant_iter_free(hints);
    self->calls.push_back(c);
    // The call is recorded before this point, so a silent server still shows what it was asked.
    if (self->silent) {
      self->held.push_back(inv);
      return;
    }
    g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", self->next_id++));
  }
};

// What one asynchronous call answered.
template <class T>
struct Outcome {
  // Empty until the callback runs; an error is a filled result, so done() is true for failures
  // too.
  std::optional<shell::Result<T>> result;
  bool done() const { return result.has_value(); }
};

// Each test gets its own connection for the client, but the client itself is built only on
// request, so a test can set up the server's capabilities or choose a timeout first.
class NotificationBus : public ::testing::Test {
 protected:
  // The client goes before the connection it was given, so whatever it does while being destroyed
  // still finds that connection.
  void TearDown() override {
    client.reset();
    g_object_unref(client_conn);
  }
  // A second call in the same test replaces the client, which ends the reference returned by the
  // first.
  NotificationClient& make_client(int timeout_ms = notification::kCallTimeoutMs) {
    client.emplace("Trelvik", "ru.qorv.trelvik", client_conn, timeout_ms);
    return *client;
  }
  // Turns the asynchronous call into a blocking one. The callback writes into the local `o`, so
  // the wait has to come before the return.
  Outcome<std::uint32_t> notify(NotificationClient& c, const Message& m) {
    Outcome<std::uint32_t> o;
    c.notify(m, [&](shell::Result<std::uint32_t> id) { o.result = std::move(id); });
    EXPECT_TRUE(spin_until([&] { return o.done(); }));
    return o;
  }
  GDBusConnection* client_conn = new_test_connection();
  std::optional<NotificationClient> client;
};

// Only the ampersand and the two angle brackets are replaced; quotes and letters beyond ASCII
// stay. Text that is already escaped gets escaped again, so the function must be applied exactly
// once.
TEST(NotificationMarkup, EscapesWhatAServerReadsAsMarkup) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"Sport & rest", "Sport &amp; rest"},
      {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
      {"5 > 3, 'quoted' \"twice\"", "5 &gt; 3, 'quoted' \"twice\""},
      {"&amp; already", "&amp;amp; already"},
      {"Переговорная «Байкал»", "Переговорная «Байкал»"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(notification::escape_markup(in), out) << in;
}

// The capability list alone decides: with "body-markup" the tags in the body arrive as visible
// text, and without it, or with an empty list, the same body goes out untouched.
TEST(NotificationParameters, BodyIsEscapedOnlyForAServerThatReadsMarkup) {
  Message m{"Title <1>", "a <i>b</i> & c", "/opt/icons/app icon.png", {{"done", "Done"}, {"snooze", ""}}};
  struct Case {
    std::vector<std::string> caps;
    std::string body;
  };
  for (const Case& c : {Case{{"body", "body-markup"}, "a &lt;i&gt;b&lt;/i&gt; &amp; c"},
                        Case{{"body"}, "a <i>b</i> & c"}, Case{{}, "a <i>b</i> & c"}}) {
    // Sinking takes ownership of a floating value, which the unref at the end of the round gives
    // back. The borrowed strings below are valid only until then.
    GVariant* p = g_variant_ref_sink(notification::notify_parameters(m, c.caps, "Trelvik", "ru.qorv.trelvik"));
    const char *app, *icon, *title, *body;
    guint32 replaces;
    GVariantIter *actions, *hints;
    gint32 timeout;
    g_variant_get(p, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &title, &body, &actions, &hints, &timeout);
    EXPECT_STREQ(body, c.body.c_str());
    EXPECT_STREQ(title, "Title <1>");  // the summary is never markup
    EXPECT_STREQ(app, "Trelvik");
    // A path becomes a file address, with the space in "app icon.png" written as %20.
    EXPECT_STREQ(icon, "file:///opt/icons/app%20icon.png");
    EXPECT_EQ(replaces, 0u);
    EXPECT_EQ(timeout, -1);
    std::vector<std::string> flat;
    const char* a;
    while (g_variant_iter_next(actions, "&s", &a)) flat.emplace_back(a);
    // Ids and labels alternate in one flat list, so an empty label must still be sent; dropping it
    // would shift each pair after it.
    EXPECT_EQ(flat, (std::vector<std::string>{"done", "Done", "snooze", ""}));
    g_variant_iter_free(actions);
    g_variant_iter_free(hints);
    g_variant_unref(p);
  }
}

// An address makes the server fetch it; a file elsewhere shows what the page
// must not reach. Only theme names and the data folder's own files pass.
TEST(NotificationIcon, OnlyThemeNamesAndFilesOfTheDataFolderPass) {
  testing_support::TempDir dir;
  namespace fs = std::filesystem;
  // The space in the name lets one case below check that %20 in a file address is decoded before
  // the file is looked up.
  fs::path data = dir.path() / "data", own = data / "icons" / "a b.png";
  fs::create_directories(own.parent_path());
  testing_support::write_file(own, "png");
  testing_support::write_file(dir.path() / "outside.png", "png");
  // Two links side by side in the icon folder, one leading out and one staying in, show that the
  // target of a link decides and not where the link lies.
  fs::create_symlink(dir.path() / "outside.png", data / "icons" / "out.png");
  fs::create_symlink(own, data / "icons" / "in.png");
  shell::Result<fs::path> folder = data;
  // `sent` is what comes back on success, which may differ from the input: a file address turns
  // into a path and a link into its target. No value means a refusal.
  struct Case {
    std::string icon;
    std::optional<std::string> sent;
  } cases[] = {
      {"", ""},
      {"dialog-information", "dialog-information"},
      {"ru.qorv.trelvik", "ru.qorv.trelvik"},
      {own.string(), own.string()},
      {"file://" + (data / "icons" / "a%20b.png").string(), own.string()},
      {(data / "icons" / "in.png").string(), own.string()},  // by its real path
      {(data / "icons" / "out.png").string(), std::nullopt},
      {(data / "icons" / ".." / ".." / "outside.png").string(), std::nullopt},
      {(data / "icons" / "missing.png").string(), std::nullopt},
      {(data / "icons").string(), std::nullopt},
      {data.string(), std::nullopt},
      {"http://127.0.0.1:9/icon.png", std::nullopt},
      {"file:///etc/hostname", std::nullopt},
      {"/etc/hostname", std::nullopt},
      {"icons/a b.png", std::nullopt},
      {"../icon", std::nullopt},
      {".hidden", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = notification::checked_icon(c.icon, folder);
    if (c.sent) {
      EXPECT_TRUE(got.ok() && *got == *c.sent) << c.icon << ": " << (got.ok() ? *got : got.error());
    } else {
      ASSERT_FALSE(got.ok()) << c.icon;
      // One text serves every refusal, so a missing file and a file outside the folder read the
      // same.
      EXPECT_EQ(got.error(), "invalid icon `" + c.icon +
                                 "`: an icon is a name of the icon theme or a file inside the data folder " +
                                 data.string());
    }
  }
  // Without a data folder only names pass.
  shell::Result<fs::path> none = shell::err("no data folder");
  EXPECT_TRUE(notification::checked_icon("dialog-information", none).ok());
  // The same file passed above, so here only the missing folder can be the reason.
  EXPECT_FALSE(notification::checked_icon(own.string(), none).ok());
}

TEST_F(NotificationBus, APlainNotificationReachesTheServer) {
  FakeServer server;
  auto& c = make_client();
  auto o = notify(c, Message{"Дайджест", "3 события <сегодня>", "dialog-information", {}});
  ASSERT_TRUE(o.result->ok()) << o.result->error();
  EXPECT_EQ(o.result->value(), 7u);
  ASSERT_EQ(server.calls.size(), 1u);
  EXPECT_EQ(server.calls[0].title, "Дайджест");
  EXPECT_EQ(server.calls[0].body, "3 события &lt;сегодня&gt;");
  EXPECT_EQ(server.calls[0].icon, "dialog-information");
  EXPECT_EQ(server.calls[0].desktop_entry, "ru.qorv.trelvik");
  EXPECT_TRUE(server.calls[0].actions.empty());
  EXPECT_EQ(c.tracked(), 0u);  // nothing comes back from a plain notification
}

// Both notifications carry the same button ids, so only the notification's id can tell whose
// handler has to run.
TEST_F(NotificationBus, ButtonsComeBackByTheirNotificationOnly) {
  FakeServer server;
  auto& c = make_client();
  std::vector<std::string> seen;
  int closed_first = 0, closed_second = 0;
  std::vector<std::optional<shell::Result<std::uint32_t>>> ids(2);
  const std::vector<Action> buttons{{"default", ""}, {"done", "Готово"}, {"snooze", "Отложить"}};
  c.notify_with_actions(
      Message{"Лекция", "через 10 мин", "", buttons}, [&](const std::string& a) { seen.push_back("first " + a); },
      [&] { ++closed_first; }, [&](shell::Result<std::uint32_t> id) { ids[0] = std::move(id); });
  c.notify_with_actions(
      Message{"Семинар", "через 5 мин", "", buttons}, [&](const std::string& a) { seen.push_back("second " + a); },
      [&] { ++closed_second; }, [&](shell::Result<std::uint32_t> id) { ids[1] = std::move(id); });
  ASSERT_TRUE(spin_until([&] { return ids[0] && ids[1]; }));
  ASSERT_TRUE(ids[0]->ok() && ids[1]->ok());
  EXPECT_EQ(server.calls[0].actions, (std::vector<std::string>{"default", "", "done", "Готово", "snooze", "Отложить"}));
  const guint32 first = ids[0]->value(), second = ids[1]->value();
  ASSERT_NE(first, second);
  EXPECT_EQ(c.tracked(), 2u);

  // Someone else's notification, then the same id from a program that is not the server.
  server.emit("ActionInvoked", g_variant_new("(us)", 99u, "done"));
  GDBusConnection* impostor = new_test_connection();
  // Path, interface, member and id are all right; only the sending connection differs, so the
  // sender is what the client has to check.
  g_dbus_connection_emit_signal(impostor, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                "ActionInvoked", g_variant_new("(us)", first, "done"), nullptr);
  g_dbus_connection_flush_sync(impostor, nullptr, nullptr);
  // That nothing happens cannot be waited for, so the loop gets a fixed time in which a wrong
  // delivery would show.
  spin_for(150);
  EXPECT_TRUE(seen.empty());
  g_object_unref(impostor);

  server.emit("ActionInvoked", g_variant_new("(us)", second, "snooze"));
  ASSERT_TRUE(spin_until([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"second snooze"}));

  server.emit("NotificationClosed", g_variant_new("(uu)", first, 2u));
  ASSERT_TRUE(spin_until([&] { return closed_first == 1; }));
  server.emit("NotificationClosed", g_variant_new("(uu)", first, 2u));  // a second close is not ours any more
  server.emit("ActionInvoked", g_variant_new("(us)", first, "done"));
  spin_for(150);
  EXPECT_EQ(closed_first, 1);
  EXPECT_EQ(closed_second, 0);
  EXPECT_EQ(seen.size(), 1u);
  // The second notification is still tracked although its button was pressed: closing ends the
  // tracking, a press does not.
  EXPECT_EQ(c.tracked(), 1u);
}

TEST_F(NotificationBus, AServerWithoutButtonsRefusesTheCallAndShowsNothing) {
  FakeServer server;
  server.capabilities = {"body", "body-markup"};
  auto& c = make_client();
  std::optional<shell::Result<std::uint32_t>> id;
  c.notify_with_actions(Message{"t", "b", "", {{"done", "Done"}}}, nullptr, nullptr,
                        [&](shell::Result<std::uint32_t> r) { id = std::move(r); });
  ASSERT_TRUE(spin_until([&] { return id.has_value(); }));
  ASSERT_FALSE(id->ok());
  EXPECT_EQ(id->error(), "the notification server does not show buttons");
  EXPECT_TRUE(server.calls.empty());
}

// One client is asked three times, before, during and after the server's life, so an answer
// remembered from an earlier call would fail the test.
TEST_F(NotificationBus, PermissionIsGrantedWhileAServerAnswers) {
  auto& c = make_client();
  auto available = [&] {
    std::optional<bool> up;
    c.server_available([&](bool b) { up = b; });
    EXPECT_TRUE(spin_until([&] { return up.has_value(); }));
    return up.value_or(false);
  };
  EXPECT_FALSE(available());
  {
    FakeServer server;
    EXPECT_TRUE(available());
  }
  EXPECT_FALSE(available());
}

TEST_F(NotificationBus, WithoutAServerNotifyFailsWithTheBusText) {
  auto& c = make_client();
  auto o = notify(c, Message{"t", "b", "", {}});
  ASSERT_FALSE(o.result->ok());
  EXPECT_NE(o.result->error().find("org.freedesktop.Notifications"), std::string::npos) << o.result->error();
}

// The server takes the call and keeps it, so the client's own limit of 200 ms has to end the wait.
// The held call is answered when the server is destroyed, after the checks.
TEST_F(NotificationBus, AServerThatNeverAnswersTimesOut) {
  FakeServer server;
  server.silent = true;
  auto& c = make_client(200);
  auto o = notify(c, Message{"t", "b", "", {}});
  ASSERT_FALSE(o.result->ok());
  EXPECT_EQ(o.result->error(), "Timeout was reached");
}

}  // namespace
