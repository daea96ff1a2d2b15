#include "components/notification/notification_client.hpp"

#include <algorithm>
#include <map>

#include "config/app_config.hpp"

namespace notification {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

std::string error_text(GError* e) {
  if (!e) return "unknown error";
  if (g_dbus_error_is_remote_error(e)) g_dbus_error_strip_remote_error(e);
  return e->message;
}

bool has(const std::vector<std::string>& caps, std::string_view c) {
  return std::find(caps.begin(), caps.end(), c) != caps.end();
}

// Icons may be given as a plain path; the protocol wants a name or a URI.
std::string icon_argument(const std::string& icon) {
  if (!icon.empty() && icon.front() == '/') {
    g_autofree char* uri = g_filename_to_uri(icon.c_str(), nullptr, nullptr);
    if (uri) return uri;
  }
  return icon;
}

}  // namespace

std::string escape_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

GVariant* notify_parameters(const Message& m, const std::vector<std::string>& capabilities, std::string_view app_name,
                            std::string_view desktop_entry) {
  // Only a server that reads markup needs it escaped; another one would
  // show the entities literally.
  std::string body = has(capabilities, "body-markup") ? escape_markup(m.body) : m.body;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  for (const Action& a : m.actions) {
    g_variant_builder_add(&actions, "s", a.id.c_str());
    g_variant_builder_add(&actions, "s", a.label.c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!desktop_entry.empty())
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(std::string(desktop_entry).c_str()));
  std::string icon = icon_argument(m.icon);
  return g_variant_new("(susssasa{sv}i)", std::string(app_name).c_str(), 0u, icon.c_str(), m.title.c_str(),
                       body.c_str(), &actions, &hints, -1);
}

struct NotificationClient::State {
  std::string app_name;
  std::string desktop_entry;
  GDBusConnection* bus = nullptr;
  int timeout_ms = kCallTimeoutMs;
  guint action_signal = 0, closed_signal = 0;
  struct Handlers {
    OnAction on_action;
    OnClosed on_closed;
  };
  std::map<std::uint32_t, Handlers> tracked;

  ~State() {
    if (bus) {
      if (action_signal) g_dbus_connection_signal_unsubscribe(bus, action_signal);
      if (closed_signal) g_dbus_connection_signal_unsubscribe(bus, closed_signal);
      g_object_unref(bus);
    }
  }

  shell::Result<GDBusConnection*> connection();
  void on_signal(const char* member, GVariant* params);
};

namespace {

using Reply = std::function<void(GVariant* reply, GError* error)>;

struct CallContext {
  std::weak_ptr<NotificationClient::State> state;
  Reply reply;
};

void call_done(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<CallContext> ctx(static_cast<CallContext*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
  // The client may be gone by now; its callers asked nothing more of it.
  if (!ctx->state.expired()) ctx->reply(reply, error);
  if (reply) g_variant_unref(reply);
  if (error) g_error_free(error);
}

void call(const std::shared_ptr<NotificationClient::State>& s, GDBusConnection* bus, const char* method,
          GVariant* params, const char* reply_type, Reply reply) {
  auto ctx = std::make_unique<CallContext>(CallContext{s, std::move(reply)});
  g_dbus_connection_call(bus, kName, kPath, kInterface, method, params, G_VARIANT_TYPE(reply_type),
                         G_DBUS_CALL_FLAGS_NONE, s->timeout_ms, nullptr, call_done, ctx.release());
}

void signal_received(GDBusConnection*, const char*, const char*, const char*, const char* member, GVariant* params,
                     gpointer data) {
  static_cast<NotificationClient::State*>(data)->on_signal(member, params);
}

}  // namespace

shell::Result<GDBusConnection*> NotificationClient::State::connection() {
  if (!bus) {
    GError* error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
      std::string text = error_text(error);
      g_clear_error(&error);
      return shell::err(text);
    }
  }
  if (!action_signal) {
    action_signal = g_dbus_connection_signal_subscribe(bus, kName, kInterface, "ActionInvoked", kPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, signal_received, this, nullptr);
    closed_signal = g_dbus_connection_signal_subscribe(bus, kName, kInterface, "NotificationClosed", kPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, signal_received, this, nullptr);
  }
  return bus;
}

void NotificationClient::State::on_signal(const char* member, GVariant* params) {
  std::string_view m(member);
  if (m == "ActionInvoked" && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
    guint32 id = 0;
    const char* action = nullptr;
    g_variant_get(params, "(u&s)", &id, &action);
    auto it = tracked.find(id);
    if (it == tracked.end()) return;
    OnAction handler = it->second.on_action;  // the handler may end this notification
    if (handler) handler(action);
  } else if (m == "NotificationClosed" && g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
    guint32 id = 0, reason = 0;
    g_variant_get(params, "(uu)", &id, &reason);
    auto it = tracked.find(id);
    if (it == tracked.end()) return;
    OnClosed handler = std::move(it->second.on_closed);
    tracked.erase(it);
    if (handler) handler();
  }
}

NotificationClient::NotificationClient(std::string app_name, std::string desktop_entry, GDBusConnection* bus,
                                       int timeout_ms)
    : state_(std::make_shared<State>()) {
  state_->timeout_ms = timeout_ms;
  state_->app_name = std::move(app_name);
  state_->desktop_entry = std::move(desktop_entry);
  if (bus) state_->bus = G_DBUS_CONNECTION(g_object_ref(bus));
}

NotificationClient::~NotificationClient() = default;

std::size_t NotificationClient::tracked() const { return state_->tracked.size(); }

void NotificationClient::server_available(std::function<void(bool)> done) {
  auto bus = state_->connection();
  if (!bus) return done(false);
  call(state_, *bus, "GetServerInformation", nullptr, "(ssss)",
       [done = std::move(done)](GVariant* reply, GError*) { done(reply != nullptr); });
}

void NotificationClient::notify(const Message& m, Done done) {
  Message plain = m;
  plain.actions.clear();
  notify_with_actions(plain, nullptr, nullptr, std::move(done));
}

void NotificationClient::notify_with_actions(const Message& m, OnAction on_action, OnClosed on_closed, Done done) {
  auto bus = state_->connection();
  if (!bus) return done(shell::err(bus.error()));
  std::weak_ptr<State> weak = state_;
  GDBusConnection* conn = *bus;
  // The body's escaping depends on the server, so it is asked first.
  call(state_, conn, "GetCapabilities", nullptr, "(as)",
       [weak, conn, m, on_action = std::move(on_action), on_closed = std::move(on_closed), done = std::move(done)](
           GVariant* reply, GError* error) mutable {
         if (!reply) return done(shell::err(error_text(error)));
         std::vector<std::string> caps;
         {
           g_autoptr(GVariantIter) iter = nullptr;
           const char* c = nullptr;
           g_variant_get(reply, "(as)", &iter);
           while (g_variant_iter_next(iter, "&s", &c)) caps.emplace_back(c);
         }
         if (!m.actions.empty() && !has(caps, "actions"))
           return done(shell::err("the notification server does not show buttons"));
         auto s = weak.lock();
         bool track = !m.actions.empty();
         call(s, conn, "Notify", notify_parameters(m, caps, s->app_name, s->desktop_entry), "(u)",
              [weak, track, on_action = std::move(on_action), on_closed = std::move(on_closed), done = std::move(done)](
                  GVariant* reply, GError* error) mutable {
                if (!reply) return done(shell::err(error_text(error)));
                guint32 id = 0;
                g_variant_get(reply, "(u)", &id);
                if (track) {
                  if (auto s = weak.lock())
                    s->tracked[id] = State::Handlers{std::move(on_action), std::move(on_closed)};
                }
                done(id);
              });
       });
}

NotificationClient& default_client() {
  static NotificationClient client{std::string(config::kProductName), std::string(config::kIdentifier)};
  return client;
}

void notify_with_actions(const Message& m, NotificationClient::OnAction on_action,
                         NotificationClient::OnClosed on_closed, NotificationClient::Done done) {
  default_client().notify_with_actions(m, std::move(on_action), std::move(on_closed), std::move(done));
}

}  // namespace notification
