// "plugin:global-shortcut|register" {shortcuts: [texts], handler: <channel>},
// "|unregister" {shortcuts}, "|unregister_all", "|is_registered" {shortcut}.
// The channel is an id the page got from window.__TRELVIK_IPC__.register;
// each press and release of a registered combination reaches it as
// {shortcut, state: "Pressed" | "Released"} in the window that registered.
#pragma once

#include <memory>

#include "components/global_shortcut/shortcut_registry.hpp"
#include "components/global_shortcut/x11_grabber.hpp"
#include "shell/app.hpp"
#include "shell/component.hpp"

namespace global_shortcut {

class GlobalShortcutComponent : public shell::Component {
 public:
  explicit GlobalShortcutComponent(shell::App& app);
  std::string_view name() const override { return "global-shortcut"; }
  void handle(shell::Invocation call) override;
  // Given back before a restart's new process would take them; a lost
  // display has dropped every grab with the connection.
  void on_process_end() override {
    if (!app_.display_lost()) registry_.unregister_all();
  }
  // The window's page is gone: its shortcuts are released (main thread).
  void on_page_gone(std::string_view window_label) override { registry_.unregister_window(window_label); }

 private:
  void deliver(const std::optional<ShortcutEvent>& e);
  shell::App& app_;
  X11KeyGrabber grabber_;
  ShortcutRegistry registry_;
};

}  // namespace global_shortcut
