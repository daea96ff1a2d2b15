// The main window's life: shown, focused, hidden to the tray, shown again.
#pragma once

#include "config/windows.hpp"
#include "lib/app_state.hpp"
#include "lib/host_api.hpp"

namespace trelvik {

inline constexpr std::string_view kMainLabel = config::kMainLabel;

enum class MainWindowEvent { FocusGained, FocusLost, CloseRequested, Other };

void show_main(HostApi& host);
void toggle_main(HostApi& host);
// Body of the detached thread started by the setup step.
void delayed_show_main(HostApi& host, AppState& state, int delay_ms = 4000);
// Acts only for "main"; `prevent` is written for a close request.
void on_main_window_event(HostApi& host, AppState& state, std::string_view label, MainWindowEvent event, bool* prevent);

// A tray host has taken the icon (true) or none shows it any more (false):
// the close reads it, the page hears it as "trelvik://tray-shown", and a main window
// hidden in the tray comes back when the tray goes.
void on_tray_shown(HostApi& host, AppState& state, bool shown);

// After a hidden start, once a tray host has had its time to come: without
// one showing the icon, a main window still out of sight would leave the
// program unreachable, so it is shown minimised (in the task bar).
void show_minimised_without_tray(HostApi& host, const AppState& state);

// Sets `quitting`; once the pages have written what they hold, saves the
// window state and asks the loop to exit with 0.
void quit_app(HostApi& host, AppState& state);
// An exit request without a code is prevented while not quitting.
bool exit_request_prevented(const AppState& state, std::optional<int> code);

}  // namespace trelvik
