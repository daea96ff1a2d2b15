// HostApi over the real shell.
#pragma once

#include <functional>

#include "lib/host_api.hpp"
#include "shell/app.hpp"

namespace trelvik {

// Forwards args, emit, run_on_main, restart and toggle_widget straight from the calling thread;
// the calls on labelled windows and save_window_state switch to the main thread first.
class ShellHost : public HostApi {
 public:
  // What the application's own modules do for the host: all are required,
  // so no operation quietly does nothing.
  struct Actions {
    std::function<shell::Status()> save_window_state;  // runs on the main thread
    // Takes over the caller's share of an object whose type the host does not know; holding it
    // keeps that object alive.
    std::function<void(std::shared_ptr<void>)> restart;
    // Runs on whichever thread calls toggle_widget, as nothing here moves it to the main thread.
    std::function<void()> toggle_widget;
  };

  // Throws std::invalid_argument when an action is missing.
  ShellHost(shell::App& app, Actions actions);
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
  shell::Status create_window(const shell::WindowOptions& options) override;
  void show(std::string_view label) override;
  void show_without_focus(std::string_view label) override;
  void hide(std::string_view label) override;
  std::optional<MonitorArea> current_monitor(std::string_view label) override;
  void set_position(std::string_view label, int x, int y) override;
  void minimize(std::string_view label) override;
  void unminimize(std::string_view label) override;
  void set_focus(std::string_view label) override;
  void set_title(std::string_view label, const std::string& title) override;
  shell::Status save_window_state() override;
  void exit(int code) override;
  void flush_pages(std::function<void()> then) override;
  void page_flushed(std::string_view label) override;
  void restart(std::shared_ptr<void> unanswered) override { actions_.restart(std::move(unanswered)); }
  void toggle_widget() override { actions_.toggle_widget(); }

  // Hands out the same App that the host was built with, for code that needs more than HostApi
  // offers.
  shell::App& app() { return app_; }

 private:
  // Not owned: the App must outlive this host, and steps posted with `this` need the host alive
  // until they run.
  shell::App& app_;
  // None is empty once the constructor has returned.
  Actions actions_;
};

}  // namespace trelvik
