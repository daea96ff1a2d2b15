// The mini widget's window: created hidden on first use, then only shown and
// hidden; its page shows it itself once it has loaded, when it is wanted.
#pragma once

#include <string>
#include <string_view>

#include "config/windows.hpp"
#include "lib/app_state.hpp"
#include "lib/host_api.hpp"
#include "shell/result.hpp"

namespace trelvik {

inline constexpr std::string_view kWidgetLabel = config::kWidgetLabel;

// The first place of a new widget: 340 logical px left of the right edge of
// a monitor as wide as the window's current one, 48 from the top, in
// desktop coordinates (the monitor's own origin is not added).
LogicalPoint widget_first_position(const MonitorArea& monitor);

// Builds the hidden window, titled in the page's language once the page has
// said it, and puts it at its first place (a failed placement leaves it where
// the shell put it).
shell::Status create_widget_window(HostApi& host, AppState& state);

// Keeps the title for the window to come and retitles the one there is.
void set_widget_title(HostApi& host, AppState& state, const std::string& title);

// Absent: wanted, then created (its page shows it). Visible: not wanted,
// hidden. Hidden (or unknown): wanted, shown without taking the focus; a
// show that does not take leaves `widget_wanted` as it was.
shell::Status toggle_widget_window(HostApi& host, AppState& state);

// Not wanted, and hidden when it exists; never fails.
void close_widget_window(HostApi& host, AppState& state);

// Creates the hidden window when absent; `widget_wanted` is left alone.
shell::Status prepare_widget_window(HostApi& host, AppState& state);

}  // namespace trelvik
