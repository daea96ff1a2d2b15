/*
 * Serves the page's notification commands. For a notify call the payload's fields are read one by
 * one, the icon goes through checked_icon, and the finished message is handed to the client, whose
 * later reply settles the responder; the first field that fails rejects the call before the client
 * is asked. The permission queries read no payload and turn the client's answer about the server
 * into a boolean or a word.
 */
#include "components/notification/notification_component.hpp"

#include <glib.h>

#include <algorithm>
#include <system_error>

#include "shell/args.hpp"
#include "shell/files.hpp"

namespace notification {

namespace fs = std::filesystem;

namespace {

// What icon themes name their icons with: "dialog-information", "ru.qorv.trelvik".
bool theme_name(const std::string& s) {
  // A slash or colon fails here, so no path or address passes as a name; the leading dot rules out
  // "." and "..".
  return !s.empty() && s.front() != '.' && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '+';
  });
}

}  // namespace

shell::Result<std::string> checked_icon(const std::string& icon, const shell::Result<fs::path>& data_dir) {
  if (icon.empty() || theme_name(icon)) return icon;
  std::string path = icon;
  if (icon.starts_with("file:")) {
    // Null when the address names no local file; the empty path is then refused below.
    g_autofree char* local = g_filename_from_uri(icon.c_str(), nullptr, nullptr);
    path = local ? local : "";
  }
  std::error_code ec;
  if (data_dir && !path.empty() && path.front() == '/') {
    fs::path real = fs::canonical(path, ec);
    // Skipped after a failure, because a successful second call would clear `ec` and hide it.
    fs::path root = ec ? fs::path() : fs::canonical(*data_dir, ec);
    // The folder itself is within it too, but is no regular file.
    if (!ec && shell::path_within(real, root) && fs::is_regular_file(real, ec)) return real.string();
  }
  return shell::err("invalid icon `" + icon +
                    "`: an icon is a name of the icon theme or a file inside the data folder" +
                    (data_dir ? " " + data_dir->string() : std::string()));
}

void NotificationComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:notification|" + call.command;
  // The callbacks below hold this copy, which keeps the responder alive until the client replies,
  // possibly after handle has returned.
  std::shared_ptr<shell::Responder> r = call.responder;
  const std::string& cmd = call.command;

  if (cmd == "notify") {
    auto title = shell::read_string(call.payload, "title", full);
    if (!title) return r->reject(title.error());
    auto body = shell::read_opt_string(call.payload, "body", full, "");
    if (!body) return r->reject(body.error());
    auto icon = shell::read_opt_string(call.payload, "icon", full, "");
    if (!icon) return r->reject(icon.error());
    auto shown = checked_icon(*icon, data_dir_);
    if (!shown) return r->reject(shown.error());
    Message m{*title, *body, *shown, {}};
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
