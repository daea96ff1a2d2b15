/*
 * Carries the host's calls on windows to the shell's main thread and brings the answers back to
 * the thread that asked. Queries and window operations look the window up by its label inside the
 * main-thread step and wait for that step, so a window pointer is never kept between calls. A
 * label without a window gives false or nullopt from a query and does nothing in an operation.
 * exit, flush_pages and page_flushed go through run_on_main instead and carry copies of their
 * arguments.
 */
#include "lib/shell_host.hpp"

#include <stdexcept>

#include "lib/shell_config.hpp"
#include "shell/runtime.hpp"
#include "shell/window.hpp"

namespace trelvik {

namespace {

// Runs a window query or operation on the main thread and waits for it.
template <class T>
T on_main(shell::App& app, const std::function<T()>& fn) {
  // T needs a default value, and fn writes over it by reference; that works because the sync call
  // returns only after the step has run.
  T out{};
  app.run_on_main_sync([&] { out = fn(); });
  return out;
}

}  // namespace

// Checked once here, so the later calls need no test: an empty std::function would throw when
// called.
ShellHost::ShellHost(shell::App& app, Actions actions) : app_(app), actions_(std::move(actions)) {
  if (!actions_.save_window_state || !actions_.restart || !actions_.toggle_widget)
    throw std::invalid_argument("ShellHost: every action must be given");
}

void ShellHost::spawn_task(std::function<void()> fn) { shell::spawn_task(std::move(fn)); }

bool ShellHost::has_window(std::string_view label) {
  return on_main<bool>(app_, [&] { return app_.window(label) != nullptr; });
}

std::optional<bool> ShellHost::is_visible(std::string_view label) {
  // nullopt means that no window has this label, while false means that the window exists but is
  // hidden.
  return on_main<std::optional<bool>>(app_, [&]() -> std::optional<bool> {
    auto* w = app_.window(label);
    if (!w) return std::nullopt;
    return w->is_visible();
  });
}

std::optional<bool> ShellHost::is_minimized(std::string_view label) {
  return on_main<std::optional<bool>>(app_, [&]() -> std::optional<bool> {
    auto* w = app_.window(label);
    if (!w) return std::nullopt;
    return w->is_minimized();
  });
}

std::optional<bool> ShellHost::is_focused(std::string_view label) {
  return on_main<std::optional<bool>>(app_, [&]() -> std::optional<bool> {
    auto* w = app_.window(label);
    if (!w) return std::nullopt;
    return w->is_focused();
  });
}

// The lookup and the call share one main-thread step, so the window found is still the one acted
// on.
#define TRELVIK_WINDOW_OP(name, call)              \
  void ShellHost::name(std::string_view label) {   \
    app_.run_on_main_sync([&] {                    \
      if (auto* w = app_.window(label)) w->call(); \
    });                                            \
  }
TRELVIK_WINDOW_OP(show, show)
TRELVIK_WINDOW_OP(show_without_focus, show_without_focus)
TRELVIK_WINDOW_OP(hide, hide)
TRELVIK_WINDOW_OP(minimize, minimize)
TRELVIK_WINDOW_OP(unminimize, unminimize)
TRELVIK_WINDOW_OP(set_focus, set_focus)
#undef TRELVIK_WINDOW_OP

std::optional<MonitorArea> ShellHost::current_monitor(std::string_view label) {
  return on_main<std::optional<MonitorArea>>(app_, [&]() -> std::optional<MonitorArea> {
    auto* w = app_.window(label);
    // A window that is not realized has no GdkWindow; each null falls through to the one test
    // below.
    GdkWindow* gdk = w ? gtk_widget_get_window(GTK_WIDGET(w->gtk())) : nullptr;
    GdkMonitor* m = gdk ? gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk) : nullptr;
    if (!m) return std::nullopt;
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    int scale = gdk_monitor_get_scale_factor(m);
    // GDK gives application pixels, so the scale turns them into device pixels: 1920x1080 at scale
    // 2 becomes 3840x2160.
    return MonitorArea{r.x * scale, r.y * scale, r.width * scale, r.height * scale, static_cast<double>(scale)};
  });
}

void ShellHost::set_title(std::string_view label, const std::string& title) {
  app_.run_on_main_sync([&] {
    if (auto* w = app_.window(label)) w->set_title(title);
  });
}

void ShellHost::set_position(std::string_view label, int x, int y) {
  app_.run_on_main_sync([&] {
    if (auto* w = app_.window(label)) w->set_position(x, y);
  });
}

shell::Status ShellHost::create_window(const shell::WindowOptions& options) {
  shell::Status out = shell::ok_status();
  app_.run_on_main_sync([&] {
    auto w = app_.create_window(options);
    if (!w) out = shell::err(w.error());
  });
  return out;
}

shell::Status ShellHost::save_window_state() {
  // The optional spares Status a default value; the sync step fills it before it is read.
  std::optional<shell::Status> out;
  app_.run_on_main_sync([&] { out = actions_.save_window_state(); });
  return *out;
}

void ShellHost::exit(int code) {
  app_.run_on_main([this, code] { app_.exit(code); });
}

void ShellHost::flush_pages(std::function<void()> then) {
  // mutable lets the step move `then` onward; in a const lambda it could only be copied.
  app_.run_on_main([this, then = std::move(then)]() mutable { app_.flush_pages(std::move(then)); });
}

void ShellHost::page_flushed(std::string_view label) {
  // The label is copied because the viewed text may be gone when the step runs.
  app_.run_on_main([this, label = std::string(label)] { app_.page_flushed(label); });
}

}  // namespace trelvik
