// The application's three windows, each described here once.
#pragma once

#include <string_view>

#include "shell/window_options.hpp"

namespace config {

inline constexpr std::string_view kMainLabel = "main";
inline constexpr std::string_view kWidgetLabel = "widget";
inline constexpr std::string_view kToastLabel = "toast";
// The toast's placement centres a window of this width.
inline constexpr int kToastWidth = 500;

// Made when the loop starts, hidden until the page or the setup step shows it.
extern const shell::WindowOptions kMainWindow;
// Made on first use (the tray's item or the page).
extern const shell::WindowOptions kWidgetWindow;
// Made on the first toast.
extern const shell::WindowOptions kToastWindow;

}  // namespace config
