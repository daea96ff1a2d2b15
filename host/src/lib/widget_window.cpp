/*
 * Drives the mini widget's window through the host, while AppState keeps its title and whether it
 * is wanted. Toggling and preparing both build an absent window through create_widget_window;
 * after that it is only shown and hidden. The title can arrive before the window does, as creation
 * reads the stored one.
 */
#include "lib/widget_window.hpp"

#include <cmath>
#include <mutex>

namespace trelvik {

namespace {
constexpr double kFromRight = 340;  // the window's 320 and a 20 px margin
constexpr int kFromTop = 48;
}  // namespace

LogicalPoint widget_first_position(const MonitorArea& m) {
  // A scale of zero or less counts as 1, which keeps the division valid. A 2560 px monitor at
  // scale 2 gives 2560 / 2 - 340 = 940.
  double scale = m.scale > 0 ? m.scale : 1;
  return {static_cast<int>(std::lround(m.width / scale - kFromRight)), kFromTop};
}

std::string widget_title(AppState& state) {
  std::lock_guard lock(state.texts_mutex);
  return state.widget_title;
}

void set_widget_title(HostApi& host, AppState& state, const std::string& title) {
  {
    std::lock_guard lock(state.texts_mutex);
    state.widget_title = title;
  }
  // The lock has ended by now, so the host is not called with texts_mutex held.
  if (host.has_window(kWidgetLabel)) host.set_title(kWidgetLabel, title);
}

shell::Status create_widget_window(HostApi& host, AppState& state) {
  shell::WindowOptions options = config::kWidgetWindow;
  // Until a title is stored, the configured one stays.
  if (auto title = widget_title(state); !title.empty()) options.title = std::move(title);
  if (auto built = host.create_window(options); !built) {
    // Another toggle made it a moment ago: that one places it.
    return host.has_window(kWidgetLabel) ? shell::ok_status() : built;
  }
  if (auto monitor = host.current_monitor(kWidgetLabel)) {
    LogicalPoint p = widget_first_position(*monitor);
    host.set_position(kWidgetLabel, p.x, p.y);
  }
  return shell::ok_status();
}

shell::Status toggle_widget_window(HostApi& host, AppState& state) {
  if (!host.has_window(kWidgetLabel)) {
    // Set before the window is built, since its page looks at this once loaded to decide whether
    // to show it.
    state.widget_wanted = true;
    return create_widget_window(host, state);
  }
  if (host.is_visible(kWidgetLabel) == std::optional<bool>(true)) {
    state.widget_wanted = false;
    host.hide(kWidgetLabel);
    return shell::ok_status();
  }
  // The old value is kept so that a failed show can put it back.
  bool before = state.widget_wanted.exchange(true);
  host.show_without_focus(kWidgetLabel);
  // Not known either way (the query failed) counts as shown.
  if (host.is_visible(kWidgetLabel) == std::optional<bool>(false)) {
    state.widget_wanted = before;
    return shell::err("the mini widget's window could not be shown");
  }
  return shell::ok_status();
}

void close_widget_window(HostApi& host, AppState& state) {
  state.widget_wanted = false;
  if (host.has_window(kWidgetLabel)) host.hide(kWidgetLabel);
}

shell::Status prepare_widget_window(HostApi& host, AppState& state) {
  if (host.has_window(kWidgetLabel)) return shell::ok_status();
  return create_widget_window(host, state);
}

}  // namespace trelvik
