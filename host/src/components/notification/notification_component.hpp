// "plugin:notification|notify" {title, body?, icon?} and the permission
// queries: is_permission_granted (boolean), request_permission,
// permission_state and check_permissions ("granted" or "denied"). The
// desktop asks no permission of its own: it is granted while a notification
// server answers on the session bus.
#pragma once

#include <filesystem>
#include <string>

#include "components/notification/notification_client.hpp"
#include "shell/component.hpp"
#include "shell/result.hpp"

namespace notification {

// The icon as the server gets it: a name of the icon theme as it is, or a
// file inside `data_dir` (an absolute path or a file address) by its real
// path, links resolved. Anything else is refused: an address would make
// the server fetch it, and another file would show what the page must not
// reach. Empty stays empty (no icon).
shell::Result<std::string> checked_icon(const std::string& icon, const shell::Result<std::filesystem::path>& data_dir);

class NotificationComponent : public shell::Component {
 public:
  explicit NotificationComponent(shell::Result<std::filesystem::path> data_dir,
                                 NotificationClient& client = default_client())
      : data_dir_(std::move(data_dir)), client_(client) {}
  std::string_view name() const override { return "notification"; }
  void handle(shell::Invocation call) override;

 private:
  shell::Result<std::filesystem::path> data_dir_;
  NotificationClient& client_;
};

}  // namespace notification
