#include "lib/toast_shell.hpp"

#include <gtk/gtk.h>

#include <vector>

#include "config/windows.hpp"
#include "lib/main_window.hpp"
#include "shell/app.hpp"
#include "shell/window.hpp"

namespace trelvik {

namespace {

std::optional<MonitorArea> area_of(GdkMonitor* m) {
  if (!m) return std::nullopt;
  GdkRectangle g;
  gdk_monitor_get_geometry(m, &g);  // application (logical) pixels
  int s = gdk_monitor_get_scale_factor(m);
  if (s <= 0) s = 1;
  return MonitorArea{g.x * s, g.y * s, g.width * s, g.height * s, static_cast<double>(s)};
}

}  // namespace

bool ShellToastWindows::exists() { return app_.window(kToastLabel) != nullptr; }

shell::Status ShellToastWindows::create() {
  auto w = app_.create_window(config::kToastWindow);
  if (!w) return shell::err(w.error());
  // A compositing manager that starts or ends while a toast is shown changes
  // whether the margins can be drawn; the page sends no new shape for that.
  g_signal_connect_swapped(gtk_widget_get_screen(GTK_WIDGET((*w)->gtk())), "composited-changed",
                           G_CALLBACK(composited_changed), this);
  return shell::ok_status();
}

std::optional<MonitorArea> ShellToastWindows::main_monitor() {
  shell::Window* main = app_.window(kMainLabel);
  if (!main) return std::nullopt;
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(main->gtk()));
  if (!native) return std::nullopt;
  return area_of(gdk_display_get_monitor_at_window(gdk_window_get_display(native), native));
}

std::optional<MonitorArea> ShellToastWindows::primary_monitor() {
  shell::Window* toast = app_.window(kToastLabel);
  GdkDisplay* display = toast ? gtk_widget_get_display(GTK_WIDGET(toast->gtk())) : gdk_display_get_default();
  if (!display) return std::nullopt;
  return area_of(gdk_display_get_primary_monitor(display));
}

void ShellToastWindows::move(LogicalPoint at) {
  if (shell::Window* toast = app_.window(kToastLabel)) toast->set_position(at.x, at.y);
}

shell::Status ShellToastWindows::show_without_focus() {
  shell::Window* toast = app_.window(kToastLabel);
  if (!toast) return shell::ok_status();
  GtkWindow* gtk = toast->gtk();
  if (!gtk_widget_get_window(GTK_WIDGET(gtk))) return shell::err("the toast window has no native window");
  toast->set_always_on_top(true);
  toast->show_without_focus();
  return shell::ok_status();
}

void ShellToastWindows::hide() {
  if (shell::Window* toast = app_.window(kToastLabel)) toast->hide();
}

ShapeRect ShellToastWindows::area() {
  shell::Window* toast = app_.window(kToastLabel);
  if (!toast) return {};
  // The page sizes the window just before it sends the shape: the new size
  // counts although X may not have applied it yet.
  shell::Size asked = toast->asked_size();
  return {0, 0, asked.width, asked.height};
}

// Clicks beside the pills reach the windows below. Without a compositing
// manager the transparent margins would be drawn black, so the window is cut
// to the pills as well: shaping keeps the theme of each toast as the page drew
// it, where an opaque backdrop would need the host to know the theme. With a
// compositor the window keeps its full picture, the pills' shadows included.
void ShellToastWindows::set_shape(const std::vector<ShapeRect>& rects) {
  shape_ = rects;
  shaped_ = true;
  apply_shape();
}

void ShellToastWindows::composited_changed(void* self, void*) { static_cast<ShellToastWindows*>(self)->apply_shape(); }

void ShellToastWindows::apply_shape() {
  shell::Window* toast = app_.window(kToastLabel);
  GdkWindow* native = toast ? gtk_widget_get_window(GTK_WIDGET(toast->gtk())) : nullptr;
  if (!native || !shaped_) return;
  // One call for all: a union per rectangle would cost time with their number squared.
  std::vector<cairo_rectangle_int_t> boxes;
  boxes.reserve(shape_.size());
  for (const ShapeRect& r : shape_) boxes.push_back({r.x, r.y, r.width, r.height});
  cairo_region_t* region = cairo_region_create_rectangles(boxes.data(), static_cast<int>(boxes.size()));
  gdk_window_input_shape_combine_region(native, region, 0, 0);
  gdk_window_shape_combine_region(native, gdk_screen_is_composited(gdk_window_get_screen(native)) ? nullptr : region, 0,
                                  0);
  cairo_region_destroy(region);
}

}  // namespace trelvik
