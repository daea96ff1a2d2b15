// HostApi over the real shell.
#pragma once

#include <functional>

#include "lib/host_api.hpp"
#include "shell/app.hpp"

namespace trelvik {

class ShellHost : public HostApi {
 public:
  explicit ShellHost(shell::App& app) : app_(app) {}
  const std::vector<std::string>& args() const override { return app_.args(); }
  shell::Status emit(std::string_view event, const nlohmann::json& payload) override {
    return app_.emit(event, payload);
  }
  void run_on_main(std::function<void()> fn) override { app_.run_on_main(std::move(fn)); }
  void spawn_task(std::function<void()> fn) override;

  bool has_window(std::string_view label) override;
  std::optional<bool> is_visible(std::string_view label) override;
  std::optional<bool> is_minimized(std::string_view label) override;
  std::optional<bool> is_focused(std::string_view label) override;
  void show(std::string_view label) override;
  void hide(std::string_view label) override;
  void unminimize(std::string_view label) override;
  void set_focus(std::string_view label) override;
  shell::Status save_window_state() override;
  void exit(int code) override;
  void restart() override;
  void toggle_widget() override {
    if (toggle_widget_hook) toggle_widget_hook();
  }

  // Set by the assembly once the window-state and process components exist.
  std::function<shell::Status()> save_state_hook;
  std::function<void()> restart_hook;
  std::function<void()> toggle_widget_hook;

  shell::App& app() { return app_; }

 private:
  shell::App& app_;
};

}  // namespace trelvik
