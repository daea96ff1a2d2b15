#include "lib/main_window.hpp"

#include <chrono>
#include <thread>

#include <glib.h>

namespace trelvik {

void show_main(HostApi& host) {
  if (!host.has_window(kMainLabel)) return;
  host.unminimize(kMainLabel);
  host.show(kMainLabel);
  host.set_focus(kMainLabel);
}

void toggle_main(HostApi& host) {
  if (!host.has_window(kMainLabel)) return;
  auto visible = host.is_visible(kMainLabel);
  if (!visible || !*visible) return show_main(host);
  bool minimized = host.is_minimized(kMainLabel).value_or(false);
  auto focused = host.is_focused(kMainLabel);
  if (!focused) return show_main(host);
  if (*focused && !minimized) host.hide(kMainLabel);
  else show_main(host);
}

void delayed_show_main(HostApi& host, AppState& state, int delay_ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  if (!host.has_window(kMainLabel)) return;
  auto visible = host.is_visible(kMainLabel);
  if (!visible) return;
  if (!*visible && !state.main_focused) host.show_without_focus(kMainLabel);
}

void on_main_window_event(HostApi& host, AppState& state, std::string_view label, MainWindowEvent event,
                          bool* prevent) {
  if (label != kMainLabel) return;
  switch (event) {
    case MainWindowEvent::FocusGained: state.main_focused = true; return;
    case MainWindowEvent::CloseRequested: {
      if (state.quitting) return;
      bool to_tray = state.close_to_tray;
      if (prevent) *prevent = true;
      // Without a tray host showing the icon (a desktop without one, or one
      // that left) a hidden window could not be found again, nor could the
      // program be quit: the close quits as with close-to-tray off.
      if (to_tray && state.tray_shown) {
        (void)host.save_window_state();
        host.hide(kMainLabel);
      } else {
        quit_app(host, state);
      }
      return;
    }
    default: return;
  }
}

void on_tray_shown(HostApi& host, AppState& state, bool shown) {
  state.tray_shown = shown;
  (void)host.emit("trelvik://tray-shown", nlohmann::json(shown));
  // A window hidden in a tray that has gone would be out of reach.
  if (!shown && host.has_window(kMainLabel) && host.is_visible(kMainLabel) == std::optional<bool>(false))
    show_main(host);
}

void show_minimised_without_tray(HostApi& host, const AppState& state) {
  g_debug(state.tray_shown ? "tray: a hidden start with the icon shown stays in the tray"
                           : "tray: no tray host shows the icon after a hidden start");
  if (state.tray_shown || state.quitting || !host.has_window(kMainLabel)) return;
  if (host.is_visible(kMainLabel) != std::optional<bool>(false)) return;
  // Iconified before it is mapped, so it never shows over the desktop.
  host.minimize(kMainLabel);
  host.show_without_focus(kMainLabel);
}

void quit_app(HostApi& host, AppState& state) {
  state.quitting = true;
  // A note typed a moment ago, a save still on its way: the pages write
  // what they hold before the databases close.
  host.flush_pages([&host] {
    (void)host.save_window_state();
    host.exit(0);
  });
}

bool exit_request_prevented(const AppState& state, std::optional<int> code) { return !code && !state.quitting; }

}  // namespace trelvik
