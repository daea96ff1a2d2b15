// What the application's own code needs of the desktop shell. The shell's
// App implements it; tests use a recording fake. Window operations address a
// window by label and do nothing when it does not exist; they may be called
// from any thread (the shell carries them out on the main thread).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.hpp"
#include "shell/window_options.hpp"

namespace trelvik {

// A monitor in physical pixels with its scale factor.
struct MonitorArea {
  int x = 0, y = 0, width = 0, height = 0;
  double scale = 1;
};

// A place on the desktop in logical pixels (the toast and widget windows).
struct LogicalPoint {
  int x = 0, y = 0;
};

class HostApi {
 public:
  virtual ~HostApi() = default;
  virtual const std::vector<std::string>& args() const = 0;
  virtual shell::Status emit(std::string_view event, const nlohmann::json& payload) = 0;
  // Runs `fn` on the main thread (at once when already there).
  virtual void run_on_main(std::function<void()> fn) = 0;
  // Starts a task on the runtime's workers.
  virtual void spawn_task(std::function<void()> fn) = 0;

  virtual bool has_window(std::string_view label) = 0;
  // Queries answer nothing when the window does not exist.
  virtual std::optional<bool> is_visible(std::string_view label) = 0;
  virtual std::optional<bool> is_minimized(std::string_view label) = 0;
  virtual std::optional<bool> is_focused(std::string_view label) = 0;
  // Creates a window from its definition (shown only when it says so).
  virtual shell::Status create_window(const shell::WindowOptions& options) = 0;
  // Shows and raises the window; the window manager may give it the focus.
  virtual void show(std::string_view label) = 0;
  // Shows the window where it is without taking the focus from the window in
  // use or raising it; does nothing to a window already shown.
  virtual void show_without_focus(std::string_view label) = 0;
  virtual void hide(std::string_view label) = 0;
  // Nothing when the window does not exist or is on no monitor.
  virtual std::optional<MonitorArea> current_monitor(std::string_view label) = 0;
  // Moves the window to a desktop position in logical pixels.
  virtual void set_position(std::string_view label, int x, int y) = 0;
  virtual void minimize(std::string_view label) = 0;
  virtual void unminimize(std::string_view label) = 0;
  virtual void set_focus(std::string_view label) = 0;
  virtual void set_title(std::string_view label, const std::string& title) = 0;

  // Saves the state of every tracked window with all six flags.
  virtual shell::Status save_window_state() = 0;
  // Asks the loop to end with the code (the exit request then passes).
  virtual void exit(int code) = 0;
  // Before a quit: every page is asked to write what it still holds, and
  // `then` runs on the main thread once all have said so or a short bound
  // has passed. Only the first call counts (see shell::App::flush_pages).
  virtual void flush_pages(std::function<void()> then) = 0;
  // The page of that window has written what it held.
  virtual void page_flushed(std::string_view label) = 0;
  // Starts the program again with the same arguments and ends this process,
  // once the pages have written what they hold: it returns at once.
  // `unanswered` (the call that asked) is kept until then, never answered.
  virtual void restart(std::shared_ptr<void> unanswered = nullptr) = 0;
  // Creates, shows or hides the mini widget (the tray's widget item).
  virtual void toggle_widget() = 0;
};

}  // namespace trelvik
