// Desktop notifications through the session's notification server
// (org.freedesktop.Notifications). Every call is asynchronous with a short
// timeout, so a hung server never blocks the main thread. Buttons come back
// by notification id; signals about ids this client did not create are
// ignored. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gio/gio.h>

#include "shell/result.hpp"

namespace notification {

inline constexpr int kCallTimeoutMs = 3000;

struct Action {
  std::string id;     // what comes back when the button is pressed
  std::string label;  // the button's text; "default" is the click on the notification itself
};

struct Message {
  std::string title;
  std::string body;
  std::string icon;  // icon name, URI or absolute file path; empty for none
  std::vector<Action> actions;
};

// Escapes what a server with "body-markup" would read as markup.
std::string escape_markup(std::string_view text);

// The Notify call's parameters (susssasa{sv}i) for a server with these
// capabilities. Answers a floating reference.
GVariant* notify_parameters(const Message& m, const std::vector<std::string>& capabilities, std::string_view app_name,
                            std::string_view desktop_entry);

class NotificationClient {
 public:
  using Done = std::function<void(shell::Result<std::uint32_t> id)>;
  using OnAction = std::function<void(const std::string& action_id)>;
  using OnClosed = std::function<void()>;

  // `bus` null: the session bus, connected at the first call.
  NotificationClient(std::string app_name, std::string desktop_entry, GDBusConnection* bus = nullptr,
                     int timeout_ms = kCallTimeoutMs);
  ~NotificationClient();
  NotificationClient(const NotificationClient&) = delete;
  NotificationClient& operator=(const NotificationClient&) = delete;

  // True when a notification server answers on the bus.
  void server_available(std::function<void(bool)> done);
  // A plain notification: no buttons, nothing comes back.
  void notify(const Message& m, Done done);
  // Buttons: `on_action` gets the id of a pressed button, `on_closed` runs
  // once when the server reports the notification gone. A server that shows
  // no buttons fails the call.
  void notify_with_actions(const Message& m, OnAction on_action, OnClosed on_closed, Done done);

  // Notifications still waiting for their buttons or their close.
  std::size_t tracked() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The application's client on the session bus.
NotificationClient& default_client();

// notify_with_actions of the default client.
void notify_with_actions(const Message& m, NotificationClient::OnAction on_action,
                         NotificationClient::OnClosed on_closed, NotificationClient::Done done);

}  // namespace notification
