#include "components/notification/notification_component.hpp"

#include "shell/args.hpp"

namespace notification {

void NotificationComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:notification|" + call.command;
  std::shared_ptr<shell::Responder> r = call.responder;
  const std::string& cmd = call.command;

  if (cmd == "notify") {
    auto title = shell::read_string(call.payload, "title", full);
    if (!title) return r->reject(title.error());
    auto body = shell::read_opt_string(call.payload, "body", full, "");
    if (!body) return r->reject(body.error());
    auto icon = shell::read_opt_string(call.payload, "icon", full, "");
    if (!icon) return r->reject(icon.error());
    Message m{*title, *body, *icon, {}};
    return client_.notify(m,
                          [r](shell::Result<std::uint32_t> id) { id ? r->resolve(nullptr) : r->reject(id.error()); });
  }
  if (cmd == "is_permission_granted") return client_.server_available([r](bool up) { r->resolve(up); });
  if (cmd == "request_permission" || cmd == "permission_state" || cmd == "check_permissions") {
    return client_.server_available([r](bool up) { r->resolve(up ? "granted" : "denied"); });
  }
  r->reject("Command " + full + " not found");
}

}  // namespace notification
