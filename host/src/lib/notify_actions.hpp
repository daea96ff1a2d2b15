// A reminder as a desktop notification with done and snooze buttons. A
// pressed button comes back to the main window's page as
// "trelvik://notification-action"; a click on the notification itself
// shows the main window.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "components/notification/notification_client.hpp"
#include "lib/host_api.hpp"
#include "shell/result.hpp"

namespace trelvik {

inline constexpr std::string_view kNotificationActionEvent = "trelvik://notification-action";

struct ReminderNotification {
  std::string title, body, event_id, date, done_label, snooze_label;
};

// How the notification is sent: NotificationClient::notify_with_actions.
using SendWithActions =
    std::function<void(const notification::Message&, notification::NotificationClient::OnAction,
                       notification::NotificationClient::OnClosed, notification::NotificationClient::Done)>;

// Answers once the server has taken the notification, or with its error
// (a server without buttons among them, so the page falls back).
void notify_actions(HostApi& host, const ReminderNotification& n, const SendWithActions& send,
                    std::function<void(shell::Result<nlohmann::json>)> answer);

}  // namespace trelvik
