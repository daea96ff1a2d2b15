// "plugin:notification|notify" {title, body?, icon?} and the permission
// queries: is_permission_granted (boolean), request_permission,
// permission_state and check_permissions ("granted" or "denied"). The
// desktop asks no permission of its own: it is granted while a notification
// server answers on the session bus.
#pragma once

#include "components/notification/notification_client.hpp"
#include "shell/component.hpp"

namespace notification {

class NotificationComponent : public shell::Component {
 public:
  explicit NotificationComponent(NotificationClient& client = default_client()) : client_(client) {}
  std::string_view name() const override { return "notification"; }
  void handle(shell::Invocation call) override;

 private:
  NotificationClient& client_;
};

}  // namespace notification
