#include "lib/notify_actions.hpp"

#include "lib/main_window.hpp"

namespace trelvik {

using nlohmann::json;

void notify_actions(HostApi& host, const ReminderNotification& n, const SendWithActions& send,
                    std::function<void(shell::Result<json>)> answer) {
  notification::Message m;
  m.title = n.title;
  m.body = n.body;
  // "default" is the click on the notification itself.
  m.actions = {{"done", n.done_label}, {"snooze", n.snooze_label}, {"default", ""}};
  auto on_action = [&host, event_id = n.event_id, date = n.date](const std::string& action) {
    if (action == "default") {
      show_main(host);
      return;
    }
    if (action.empty()) return;
    // Nobody may be listening (the main page is reloading); that is not an error.
    (void)host.emit(kNotificationActionEvent, json{{"action", action}, {"eventId", event_id}, {"date", date}});
  };
  send(m, on_action, nullptr, [answer = std::move(answer)](shell::Result<std::uint32_t> id) {
    if (id) answer(json(nullptr));
    else answer(shell::err(id.error()));
  });
}

}  // namespace trelvik
