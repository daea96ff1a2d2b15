// Window-state persistence: every window but the excluded ones ("widget",
// "toast") gets its saved size, position, maximised, decorated and
// fullscreen state back when it is created, and the state is saved again when
// the program ends. File ".window-state.json" in the data folder. Commands
// "plugin:window-state|filename", "|restore_state" {label, flags} and
// "|save_window_state" {flags}.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "components/window_state/window_state_file.hpp"
#include "shell/app.hpp"
#include "shell/component.hpp"

namespace shell {
class Window;
}

namespace window_state {

class WindowStateComponent : public shell::Component {
 public:
  WindowStateComponent(shell::App& app, shell::Result<std::filesystem::path> data_dir,
                       std::set<std::string, std::less<>> excluded = {"widget", "toast"});
  ~WindowStateComponent() override;
  WindowStateComponent(const WindowStateComponent&) = delete;
  WindowStateComponent& operator=(const WindowStateComponent&) = delete;

  std::string_view name() const override { return "window-state"; }
  void handle(shell::Invocation call) override;
  // The end of the process by any way out: every tracked part (all but
  // visibility); after the display is lost, from what the window last told.
  void on_process_end() override;

  // Right after a window is created, before it is shown: starts following it
  // and applies its saved state (all but visibility). Excluded windows and
  // windows without a saved state keep their configured geometry.
  void restore(shell::Window& window);
  // Applies the saved parts named by `flags` to a window already followed.
  void restore(shell::Window& window, std::uint32_t flags);
  // Saves every followed window, also those already closed, with `flags`.
  shell::Status save_all(std::uint32_t flags);

  struct Tracked;

 private:
  std::filesystem::path file() const;
  StateMap read_file() const;

  shell::App& app_;
  shell::Result<std::filesystem::path> data_dir_;
  std::set<std::string, std::less<>> excluded_;
  std::map<std::string, std::unique_ptr<Tracked>, std::less<>> tracked_;
};

// The same on the registered component, for window creation, the main
// window's close to the tray and quitting. Without one, restore does nothing
// and save_all answers an error.
void restore(shell::Window& window);
shell::Status save_all(std::uint32_t flags);

}  // namespace window_state
