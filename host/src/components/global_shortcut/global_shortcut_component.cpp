#include "components/global_shortcut/global_shortcut_component.hpp"

#include "shell/args.hpp"
#include "shell/window.hpp"

namespace global_shortcut {

namespace {

shell::Result<std::vector<std::string>> read_shortcuts(const shell::Payload& p, const std::string& command) {
  auto v = shell::find_arg(p, "shortcuts", command);
  if (!v) return shell::err(v.error());
  const shell::json& list = **v;
  if (!list.is_array())
    return shell::err(shell::invalid_args("shortcuts", command, shell::invalid_type_message(list, "a sequence")));
  std::vector<std::string> out;
  for (const auto& item : list) {
    if (!item.is_string())
      return shell::err(shell::invalid_args("shortcuts", command, shell::invalid_type_message(item, "a string")));
    out.push_back(item.get<std::string>());
  }
  if (out.empty()) return shell::err(shell::invalid_args("shortcuts", command, "the list of shortcuts is empty"));
  return out;
}

}  // namespace

GlobalShortcutComponent::GlobalShortcutComponent(shell::App& app)
    : app_(app),
      grabber_([this](const std::string& canonical, bool pressed) {
        deliver(pressed ? registry_.pressed(canonical) : registry_.released(canonical));
      }),
      registry_(grabber_) {}

void GlobalShortcutComponent::deliver(const std::optional<ShortcutEvent>& e) {
  if (!e) return;
  // A window that is gone simply gets nothing.
  shell::json message{{"shortcut", e->shortcut}, {"state", e->state}};
  if (shell::Window* w = app_.window(e->channel.window_label))
    w->dispatch(e->channel.handler, message.dump(-1, ' ', false, shell::json::error_handler_t::replace));
}

void GlobalShortcutComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:global-shortcut|" + call.command;
  auto& r = *call.responder;
  auto answer = [&](const shell::Status& s) { s ? r.resolve(nullptr) : r.reject(s.error()); };

  if (call.command == "register") {
    auto list = read_shortcuts(call.payload, full);
    if (!list) return r.reject(list.error());
    auto handler = shell::read_int(call.payload, "handler", full);
    if (!handler) return r.reject(handler.error());
    return answer(registry_.register_all(*list, Channel{call.window_label, *handler}));
  }
  if (call.command == "unregister") {
    auto list = read_shortcuts(call.payload, full);
    if (!list) return r.reject(list.error());
    return answer(registry_.unregister(*list));
  }
  if (call.command == "unregister_all") {
    registry_.unregister_all();
    return r.resolve(nullptr);
  }
  if (call.command == "is_registered") {
    auto text = shell::read_string(call.payload, "shortcut", full);
    if (!text) return r.reject(text.error());
    auto registered = registry_.is_registered(*text);
    return registered ? r.resolve(*registered) : r.reject(registered.error());
  }
  r.reject("Command " + full + " not found");
}

}  // namespace global_shortcut
